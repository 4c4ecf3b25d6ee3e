#pragma once

#include <QString>

class QWidget;

// Engine constants: value types, project types, print modes and result codes.
namespace LL {
enum : int {
    TypeNumeric = 0x08000000,
    TypeDate = 0x04000008,
    TypeDateJulian = 0x04000003,
    TypeBoolean = 0x02000000,
    TypeText = 0x10000000,

    ProjectLabel = 1,
    ProjectList = 2,

    PrintNormal = 256,
    PrintPreview = 512,

    ErrUserAborted = -99,
    ErrNoJob = -1,
    ErrNoProject = -10,
    ErrTemplate = -23,
    ErrPageFull = -998,
};
}

// The steps through which the report wrapper drives a report engine: define the variables and
// fields, start a job, print master and detail records, end it, show or remove the preview.
// Every call that can fail returns a negative code; a detail print returns LL::ErrPageFull when
// the page is full and the same record has to be sent again after print().
class ReportEngine {
public:
    virtual ~ReportEngine() = default;

    virtual int jobOpen(int language) = 0;
    virtual void jobClose(int job) = 0;

    virtual void defineVariableStart(int job) = 0;
    virtual void defineFieldStart(int job) = 0;
    virtual void defineVariable(int job, const QString &name, const QString &contents, int type) = 0;
    virtual void defineField(int job, const QString &name, const QString &contents, int type) = 0;

    // Lets the user pick a template; path comes in as the current one and goes out as the choice.
    virtual int selectFileDlgTitle(int job, QWidget *owner, const QString &title, int projectType,
                                   QString &path) = 0;
    // Opens the template designer on file, modally.
    virtual int defineLayout(int job, QWidget *owner, const QString &title, int projectType,
                             const QString &file) = 0;

    virtual int printStart(int job, int projectType, const QString &file, int mode, int boxType) = 0;
    virtual int printOptionsDialog(int job, QWidget *owner, const QString &title) = 0;
    virtual int printSetBoxText(int job, const QString &text, int percent) = 0;
    virtual int print(int job) = 0;
    virtual int printFields(int job) = 0;
    virtual int printFieldsEnd(int job) = 0;
    virtual int printEnd(int job, int pages) = 0;

    virtual int previewDisplay(int job, const QString &file, const QString &folder, QWidget *owner) = 0;
    virtual int previewDeleteFiles(int job, const QString &file, const QString &folder) = 0;
};
