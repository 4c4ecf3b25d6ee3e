#pragma once

#include "Recordset.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QVBoxLayout;
class ReportEngine;
class clsListLabel;

// The frame every print dialog and report window shares: "Proiectare" (hidden until P is pressed
// while "Listare" has the focus), "Listare" and "Iesire", the wrapper made anew for each command
// and handed the dialog's recordsets, the template and the dialog as parent. A dialog names its
// template and adds its own variables; by default it closes itself after each command. An opener
// that does not wait for it makes it with new and Qt::WA_DeleteOnClose; one that waits calls exec().
class frmLstBase : public QDialog {
    Q_OBJECT
public:
    ~frmLstBase() override;

    // Set by the opener before showing the dialog: the master rows (report variables, one pass
    // per row) and the detail rows (report fields); released when the dialog closes.
    Recordset rs;
    Recordset rs_child;

    // The engine of the following commands (a PDF writer, a test's recorder); nullptr: the
    // wrapper's own engine with its preview window.
    void setEngine(std::shared_ptr<ReportEngine> engine) { m_engine = std::move(engine); }

    // "Listare" with a mode: LL::PrintPreview shows the preview, LL::PrintNormal prints through
    // the print options dialog. Returns the wrapper's code, or 0 when nothing ran.
    int PrintReport(qint16 mode);
    // "Proiectare": the template designer on the same data.
    int DesignReport();
    // Writes the report to a PDF file without any dialog.
    int ExportPdf(const QString &path);

    QPushButton *designButton() const { return cmdDesign; }

protected:
    explicit frmLstBase(const QString &caption, QWidget *parent = nullptr);

    // The full path of the template this command uses.
    virtual QString templatePath() const = 0;
    // Runs before the wrapper is made (a report window builds its rows here); false ends the
    // command, the dialog having said why.
    virtual bool prepareData(bool design);
    // Adds the dialog's own variables and fields to the wrapper, in the order its template
    // expects; false ends the command without running the engine.
    virtual bool addVariables(clsListLabel &ll, bool design);

    // Adds the company's identity read now: DENUMIRE ... SECTOR1 by their columns' types, then
    // KO_BANCA, KO_CONTBANCAR and KO_CODFISCAL as text. Empty columns give empty values.
    static void addCompanyVariables(clsListLabel &ll);

    // With a message style: the detail rows are required, and without any the command shows
    // "Nu exista inregistrari" in that style and runs nothing. -1 (the default): not required.
    void setEmptyRowsStyle(int style) { m_emptyRowsStyle = style; }
    // false: the window stays open after a command (the report windows).
    void setClosesAfterCommand(bool closes) { m_closesAfterCommand = closes; }
    // The command in progress leaves the window open, whatever the default.
    void stayOpen() { m_stayOpen = true; }

    // Where a dialog puts its own controls, above the buttons.
    QVBoxLayout *body() const { return m_body; }

    void done(int result) override;

    QPushButton *cmdDesign = nullptr;
    QPushButton *cmdVisualizare = nullptr;
    QPushButton *cmdAnulare = nullptr;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    int runCommand(bool design, qint16 mode, std::shared_ptr<ReportEngine> engine);

    std::shared_ptr<ReportEngine> m_engine;
    QVBoxLayout *m_body = nullptr;
    int m_emptyRowsStyle = -1;
    bool m_closesAfterCommand = true;
    bool m_stayOpen = false;
};
