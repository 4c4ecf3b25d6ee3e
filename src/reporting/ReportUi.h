#pragma once

#include "ReportData.h"

#include <QString>

class QWidget;
class ReportDocument;

// The dialogs and windows of the report engine, kept apart so that the engine renders without
// widgets and tests can answer the dialogs.
class ReportUi {
public:
    virtual ~ReportUi() = default;

    // Lets the user choose a template; path is the proposal and the choice. Negative: cancelled.
    virtual int selectTemplate(QWidget *owner, const QString &title, QString &path) = 0;
    // Opens the template designer on path, modally, with the definitions of the current data.
    virtual void designTemplate(QWidget *owner, const QString &title, int projectType, const QString &path,
                                const ReportRecord &variables, const ReportRecord &fields) = 0;
    // Lets the user choose the printer and its options. Negative: cancelled.
    virtual int choosePrinter(QWidget *owner, const QString &title) = 0;
    // Prints on the printer chosen last. Negative: failed.
    virtual int printDocument(const ReportDocument &document) = 0;
    // Shows the preview modally.
    virtual int showPreview(QWidget *owner, const QString &title, const ReportDocument &document) = 0;
    // Shows (or, with an empty text, hides) the progress box; false once the user has asked to
    // stop ("Anulare").
    virtual bool showProgress(const QString &text, int percent) = 0;
};
