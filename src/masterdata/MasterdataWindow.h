#pragma once

#include "BllResult.h"

#include <QString>
#include <QStyle>
#include <QWidget>

class DbGrid;
class QBoxLayout;
class extTDBGrid;
class QPushButton;

// What the master-data windows share: they open maximised (the child window of the main window
// that holds them, or themselves), close through "Iesire", and carry a strip of command buttons.
class MasterdataWindow : public QWidget {
    Q_OBJECT
public:
    explicit MasterdataWindow(QWidget *parent = nullptr);

protected:
    // Closes the window, or the child window of the main window that holds it.
    void closeWindow();
    // A strip of buttons, right-aligned, added to the layout.
    QWidget *buttonStrip(QBoxLayout *layout);
    // Shows a business refusal (when it was not told already) and sends the focus to its field.
    void refuse(const BllResult &result);
    // Whether the refusal says the row shown was changed or deleted at another workstation: the
    // window then reads it again as stored.
    static bool schimbatLaAltaStatie(const BllResult &result);
    QPushButton *button(QWidget *strip, const QString &name, const QString &caption,
                        QStyle::StandardPixmap picture, const QString &toolTip = QString());
    // The read-only list "TDBGrid1": whole rows, alternating colours, its grouping band shown.
    static DbGrid *listGrid(QWidget *parent, const QString &groupByCaption);
    // The hidden sorter of the list, beside it.
    static extTDBGrid *sorterFor(DbGrid *grid);
    // The list's colours for paper: a bold black-on-white heading and white even rows.
    static void whiteForPrint(DbGrid *grid);
    // Prints the selected rows of the list on the printer chosen in the print dialog.
    void printSelectedRows(DbGrid *grid);
};
