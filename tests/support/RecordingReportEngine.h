/*
 * Stands in for the report engine so that no real engine runs. Each overridden call appends one
 * line of text to `calls`, made of the call's name and its arguments. The answers come from the
 * public fields a test sets beforehand, so the test can steer which way the wrapper goes. steps()
 * and definitions() split that one log into the print loop and the variable and field definitions,
 * so each can be compared on its own. jobOpen sets `isOpen` and jobClose clears it, which lets a
 * test check that the job was closed.
 */
#pragma once

#include "reporting/ReportEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

// A report engine that writes down every call, in order, and answers from queues, so tests can
// check the exact sequence the report wrapper drives.
class RecordingReportEngine final : public ReportEngine {
public:
    // Each entry starts with the call's name; the definitions are the only entries that begin with
    // "var " or "field ".
    QStringList calls;
    QList<int> printFieldsResults;      // answers of printFields in order, then 0
    QList<int> printFieldsEndResults;   // answers of printFieldsEnd in order, then 0
    // Unlike the two queues above, these are returned unchanged on every call of their method.
    int printStartResult = 0;
    int optionsDialogResult = 0;
    int selectFileResult = 0;
    QString selectFileChoice;           // the path the file dialog "chooses" ("" keeps the proposal)
    int previewDisplayResult = 0;
    // True from jobOpen until the next jobClose, whatever job number jobClose is given.
    bool isOpen = false;

    // The calls without the definitions, for checking the print loop.
    QStringList steps() const
    {
        QStringList s;
        // For calls ["jobOpen 0", "var Nr=12 text", "print"], steps() gives ["jobOpen 0",
        // "print"].
        for (const QString &c : calls) {
            if (!c.startsWith(QLatin1String("var ")) && !c.startsWith(QLatin1String("field ")))
                s << c;
        }
        return s;
    }
    // The calls that start with prefix ("var " or "field "), in order.
    QStringList definitions(const QString &prefix) const
    {
        QStringList s;
        for (const QString &c : calls) {
            if (c.startsWith(prefix))
                s << c;
        }
        return s;
    }

    int jobOpen(int language) override
    {
        calls << QStringLiteral("jobOpen %1").arg(language);
        isOpen = true;
        // A fixed handle, so a test can see the wrapper pass it back, for example as "jobClose 7".
        return 7;
    }
    void jobClose(int job) override
    {
        calls << QStringLiteral("jobClose %1").arg(job);
        isOpen = false;
    }
    void defineVariableStart(int) override { calls << QStringLiteral("defineVariableStart"); }
    void defineFieldStart(int) override { calls << QStringLiteral("defineFieldStart"); }
    void defineVariable(int, const QString &name, const QString &contents, int type) override
    {
        // For example, defineVariable(job, "Nr", "12", LL::TypeText) records "var Nr=12 text".
        calls << QStringLiteral("var %1=%2 %3").arg(name, contents, typeName(type));
    }
    void defineField(int, const QString &name, const QString &contents, int type) override
    {
        calls << QStringLiteral("field %1=%2 %3").arg(name, contents, typeName(type));
    }
    int selectFileDlgTitle(int, QWidget *, const QString &title, int projectType, QString &path) override
    {
        calls << QStringLiteral("selectFile %1 %2 %3").arg(title).arg(projectType).arg(path);
        // The recorded line keeps the proposed path. The path is replaced only when the result is
        // not negative and a choice is set, so a negative result or an empty choice leaves it as
        // proposed.
        if (selectFileResult >= 0 && !selectFileChoice.isEmpty())
            path = selectFileChoice;
        return selectFileResult;
    }
    int defineLayout(int, QWidget *, const QString &title, int projectType, const QString &file) override
    {
        calls << QStringLiteral("defineLayout %1 %2 %3").arg(title).arg(projectType).arg(file);
        return 0;
    }
    int printStart(int, int projectType, const QString &file, int mode, int boxType) override
    {
        calls << QStringLiteral("printStart %1 %2 %3 %4").arg(projectType).arg(file).arg(mode).arg(boxType);
        return printStartResult;
    }
    int printOptionsDialog(int, QWidget *, const QString &title) override
    {
        calls << QStringLiteral("printOptionsDialog %1").arg(title);
        return optionsDialogResult;
    }
    int printSetBoxText(int, const QString &text, int percent) override
    {
        calls << QStringLiteral("box %1 %2").arg(text).arg(percent);
        return 0;
    }
    int print(int) override
    {
        calls << QStringLiteral("print");
        return 0;
    }
    int printFields(int) override
    {
        calls << QStringLiteral("printFields");
        // The queue drains: with printFieldsResults = {5}, the first call answers 5 and every
        // later one answers 0.
        return printFieldsResults.isEmpty() ? 0 : printFieldsResults.takeFirst();
    }
    int printFieldsEnd(int) override
    {
        calls << QStringLiteral("printFieldsEnd");
        return printFieldsEndResults.isEmpty() ? 0 : printFieldsEndResults.takeFirst();
    }
    int printEnd(int, int pages) override
    {
        calls << QStringLiteral("printEnd %1").arg(pages);
        return 0;
    }
    int previewDisplay(int, const QString &file, const QString &folder, QWidget *) override
    {
        calls << QStringLiteral("previewDisplay %1 %2").arg(file, folder);
        return previewDisplayResult;
    }
    int previewDeleteFiles(int, const QString &file, const QString &folder) override
    {
        // The folder sits in brackets so that an empty folder still shows, as "[]".
        calls << QStringLiteral("previewDeleteFiles %1 [%2]").arg(file, folder);
        return 0;
    }

    static QString typeName(int type)
    {
        switch (type) {
        case LL::TypeNumeric: return QStringLiteral("numeric");
        case LL::TypeDate: return QStringLiteral("date");
        case LL::TypeDateJulian: return QStringLiteral("julian");
        case LL::TypeBoolean: return QStringLiteral("boolean");
        case LL::TypeText: return QStringLiteral("text");
        // A type code with no name is written in hex; for example, 32 becomes "20".
        default: return QString::number(type, 16);
        }
    }
};
