#pragma once

#include "ReportData.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The template designer ("Proiectare raport"): the template's source, the variables and fields of
// the current data (a click inserts one), and a live preview of the first page with that data.
class frmReportDesigner : public QDialog {
    Q_OBJECT
public:
    frmReportDesigner(const QString &title, int projectType, const QString &path, const ReportRecord &variables,
                      const ReportRecord &fields, QWidget *parent = nullptr);

    QString source() const;
    bool isModified() const;
    // Writes the source to the template file as a whole; false (after a message) when it fails.
    bool save();
    // The preview's page count after the last refresh.
    int previewPages() const { return m_previewPages; }
    void refreshPreview();

protected:
    void reject() override;

private:
    bool confirmClose();
    void insertItem(QListWidgetItem *item);
    void insertSkeleton();
    QString skeleton() const;

    QString m_path;
    int m_projectType;
    ReportRecord m_variables;
    ReportRecord m_fields;
    int m_previewPages = 0;
    QPlainTextEdit *txtSursa = nullptr;
    QListWidget *lstCampuri = nullptr;
    QLabel *lblPrevizualizare = nullptr;
    QLabel *lblStare = nullptr;
    QPushButton *cmdSalvare = nullptr;
    QTimer *m_refresh = nullptr;
};
