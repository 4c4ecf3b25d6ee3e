#pragma once

#include "ReportEngine.h"
#include "clsFieldVarCollection.h"

#include "Recordset.h"
#include "Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// The one gate between the program and the report engine: turns the columns of a master and a
// detail recordset (and the caller's extra variables and fields) into report variables and
// fields, and prints, previews or designs a template. One object serves one print action.
class clsListLabel {
public:
    using EngineFactory = std::function<std::shared_ptr<ReportEngine>()>;

    clsListLabel();
    ~clsListLabel();

    // Master recordset (its columns become variables; one print pass per row) and detail
    // recordset (its columns become fields, printed as table rows); "none" when not set.
    Recordset rs;
    Recordset rsChild;
    clsFieldVarCollection VarsExtra;
    clsFieldVarCollection FieldsExtra;
    QWidget *hwnd = nullptr;

    // Raised before each field or variable goes to the engine; a handler may change the name,
    // value and type. The last argument is true during the definition pass before printing.
    std::function<void(QString &, Value &, int &, bool &)> BeforeDefineField;
    std::function<void(QString &, Value &, int &, bool &)> BeforeDefineVariable;
    // Raised after each detail row is printed and rsChild has moved on; true starts a new group.
    std::function<void(bool &)> ChildMoveComplete;

    // Opens the designer on FileName; the file dialog's code (negative: cancelled), or 0 when
    // the template did not exist yet and no dialog was shown.
    int Design();
    // 256 prints through the print options dialog; 512 previews; any other value runs the job
    // as a preview without showing it.
    int Print_Preview(qint16 Print_Prev);

    QString FileName() const { return m_fileName; }
    // Also sets the template folder: the path cut after its last separator ("\" or "/").
    void setFileName(const QString &path);
    QString TemplateFolder() const { return m_folder; }

    // Adds the named columns of rst (every column, read from rsChild later, when names is empty).
    void AddVarsFromRecordset(const Recordset &rst, const QStringList &Fields);
    // The engine type of a column by its field-type code.
    static int GetLLTip(int adoType);

    // The engine this object uses; by default the one the factory makes.
    void setEngine(std::shared_ptr<ReportEngine> engine) { m_engine = std::move(engine); }
    // The engine every new object uses (nullptr restores the program's own engine with its windows).
    static void setEngineFactory(EngineFactory factory);

    // The text of a value as the engine receives it: numbers and dates in the locale, Booleans
    // "True"/"False", Null and Empty "".
    static QString valueText(const Value &value);
    // The text of a date as a Julian day number ("2453552" for 1 July 2005).
    static QString julianText(const Value &value);
    // The text handed to the engine for a value of that type.
    static QString textFor(const Value &value, int type);

private:
    void defineVariables(bool lDesign);
    void defineFields(bool lDesign);
    void defineVariable(QString name, Value value, int type, bool lDesign);
    void defineField(QString name, Value value, int type, bool lDesign);
    int printRow();

    std::shared_ptr<ReportEngine> m_engine;
    int m_job = 0;
    QString m_fileName;
    QString m_folder;
};
