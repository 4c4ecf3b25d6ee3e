#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class DbGrid;
struct DbGridError;
class QHBoxLayout;
class QLabel;
class QPushButton;
class WhereBuilder;
class WhereFields;
class extTDBGrid;

// What the list windows build alike: read-only grids, the columns they show, the white
// background, the bottom bar's buttons, closing from a button and the search windows' frame.
namespace ListGrids {

struct Coloana {
    const char *field;
    const char *caption;
    const char *format;
};

// A read-only grid with record selectors.
DbGrid *readOnlyGrid(QWidget *parent, const QString &name);
// Hides every column of the grid but these, captioned and formatted, in this order.
void showColumns(DbGrid *grid, const QList<Coloana> &columns);
// The rows in the grid, with these columns shown as showColumns shows them; each column is fitted
// once, after both.
void showRows(DbGrid *grid, const Recordset &rows, const QList<Coloana> &columns);
// The value in the column of the row the grid stands on; Null when it stands on none.
Value currentValue(DbGrid *grid, const QString &field);
// The same read as a record key: 0 when the grid stands on no row or the key is Null.
qint32 currentKey(DbGrid *grid, const QString &field);
// A click on the list's row of the document the window shows reads that document again as stored:
// another workstation may have changed it since. `shown` is the key of the document shown (0 for
// none); a click that moves to another row loads that one through the list's own handler.
void reloadOnClick(DbGrid *list, const QString &keyField, const std::function<qint32()> &shown,
                   const std::function<void()> &reload);
// What a document window's header shows: the value of every bound control ("b" + property), of
// every control marked as the header's (markHeader) and of every check box and option button
// outside its grids, to tell later whether the user typed into it.
QString headerState(const QWidget *window);
// Marks controls that are the document's header without being bound ("b" + property).
void markHeader(const QList<QWidget *> &controls);
// Remembers headerState as the header of the document just shown or saved.
void rememberHeader(QWidget *window);
// Whether the header no longer shows what rememberHeader kept (false when nothing was kept).
bool headerTyped(const QWidget *window);
// reloadOnClick for a document window whose header the user types into: when the header holds
// what was typed since the document was shown or saved (headerTyped), the click reads the document
// again only after the user answers Yes to the question; with No the typed header stays.
void reloadOnClickAsking(DbGrid *list, QWidget *window, const QString &keyField, const std::function<qint32()> &shown,
                         const std::function<void()> &reload);
// A line grid's row write refused because the document is no longer as the window loaded it
// (changed, posted or deleted elsewhere, the row replaced; `documentError` is a record's own
// number for it): says so with the message (the error's own when empty), in place of the grid's,
// then `reload` runs once the grid is done with the row; true. False for any other error, left to
// the caller.
bool reloadAfterRefusal(DbGridError &error, QObject *window, const QString &message, const std::function<void()> &reload,
                        long documentError = 0);
// Widens each shown column to its caption and rows, for captions set after the grid was bound.
void fitColumns(DbGrid *grid);
void whiteBackground(QWidget *window);
// Closes the window, or the main window's child frame that holds it.
void closeWindow(QWidget *window);
// A button named and captioned, with its tooltip, added to the bar's layout.
QPushButton *barButton(QWidget *bar, const QString &name, const QString &caption, const QString &tip);

// The bottom bar's layout, opened by the "SORTARE" label and its up and down buttons.
QHBoxLayout *sortBar(QWidget *bar, QLabel *&label, QPushButton *&up, QPushButton *&down);
// The hidden sorter behind the up and down buttons.
extTDBGrid *hiddenSorter(QWidget *parent);
// Sorts the list up (1) or down (2); a failure is reported as the button's, from `where`.
void sortList(extTDBGrid *sorter, int sortType, const QString &where);
// The column's footer shows the amount, the sum of the column over the list (a print of some rows
// sums those), the column widened when its rows left it too narrow for it.
void setFooter(DbGrid *grid, const QString &field, double value);

// Points the filter at its base query on a connection of its own (kept in `connection`), so that
// its lookups never wait on the window's reads.
void openFilter(WhereBuilder *filter, Connection &connection, const QString &baseSql);
// The filter field, captioned, offering the names of `lookupSql` (code and name) in place of the
// codes; `option` as the filter's lookupOption.
void lookupField(WhereFields &fields, const QString &name, const QString &caption, const QString &lookupSql,
                 bool option);

// A search window top to bottom: the filter, the list ("grdAntete"), the selected row's lines
// ("grdDetalii") and the bottom bar opened by the bold "SORTARE" label and the sort buttons, which
// sort the list. The window adds its own buttons to the bar, then closeButton last; it fills the
// list through showList and shows the lines of the row the list stands on in grdAntete_SelChange.
class SearchWindow : public QWidget {
    Q_OBJECT
public:
    ~SearchWindow() override;

protected:
    // `key` is the list's key column; the grids have footer rows when `footers`.
    SearchWindow(QWidget *parent, const QString &name, const QString &title, const QString &key, bool footers);

    // The list's current row changed by the user or the grid; never while showList fills it.
    virtual void grdAntete_SelChange() = 0;

    // The filter on its base query, on a connection of its own.
    void openFilter(const QString &baseSql);
    // The rows listed in these columns; the selection handler stays still meanwhile.
    void showList(const Recordset &rows, const QList<Coloana> &columns);
    // The list's current row's value in the column; Null when nothing is listed or it stands on no row.
    Value currentValue(const QString &field) const;
    // The same for the key column: 0 when there is no current record.
    qint32 currentKey() const;
    // The "Iesire" button, last in the bar, which closes the window.
    void closeButton();
    // "Form <name>", the place error reports name.
    const QString &where() const { return m_where; }
    void report(const std::exception &e, const QString &procedure, int line) const;

    WhereBuilder *wb = nullptr;
    DbGrid *grdAntete = nullptr;
    DbGrid *grdDetalii = nullptr;
    extTDBGrid *sortControl = nullptr;
    QWidget *pctBottom = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdIesire = nullptr;
    Recordset m_antete;

private:
    Connection m_filterConnection;
    QString m_where;
    QString m_key;
    bool m_loading = false;
};

}
