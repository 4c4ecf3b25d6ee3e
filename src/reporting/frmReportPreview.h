#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class ReportDocument;

// The report preview: one page at a time, with page navigation, zoom, printing and saving as PDF.
class frmReportPreview : public QDialog {
    Q_OBJECT
public:
    frmReportPreview(const ReportDocument &document, const QString &title, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void showPage(int page);
    void setZoom(double zoom);

    // The save dialog of "Salvare PDF" (title, filter -> chosen path, "" when cancelled); tests
    // replace it, an empty function restores Qt's own.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void setSaveDialog(SaveDialog dialog);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    void printReport();
    void savePdf();

    const ReportDocument &m_document;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QLabel *lblPagina = nullptr;
    QComboBox *cboZoom = nullptr;
    QToolButton *cmdPrima = nullptr;
    QToolButton *cmdInapoi = nullptr;
    QToolButton *cmdInainte = nullptr;
    QToolButton *cmdUltima = nullptr;
};
