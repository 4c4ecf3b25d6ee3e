#pragma once

#include "Connection.h"
#include "TableDefinition.h"
#include "TableMetadata.h"
#include "TvError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Brings a company database up to the template's structure: adds missing tables, fields, views,
// indexes and triggers (and makes again those of the template's names defined otherwise), widens
// fields and changes their types, never removes anything else; and mends
// the data older programs left (see repairDueDates). Each table changes in its own transaction, so
// it ends either upgraded or exactly as it was.
class clsCompareBD {
public:
    // Takes both paths from the session: gCaleBazaDate + gNumeBD and gCaleBazaDate + "Zelmar.mdb".
    clsCompareBD();
    clsCompareBD(const QString &caleBD, const QString &caleReferinta);

    // Compares and upgrades. A field whose values do not convert is reported and left as it was;
    // a table that fails is rolled back and reported once the other tables are done, by throwing
    // the first such error (TvError). A missing database throws at once.
    void ComparaBazeDate();

    // With `refuse`, a value that does not convert, a required field its rows leave empty and an
    // index its rows break fail their table as any other failure does, shown nowhere: the upgrade
    // of a copy that must arrive whole or not at all (a restore's). Without, the default, each is
    // shown once its table's step ends and the field or index is left out (the login's upgrade).
    void setRefuseUnconverted(bool refuse) { m_refuseUnconverted = refuse; }

    QString caleBD() const { return m_caleBD; }
    QString caleReferinta() const { return m_caleReferinta; }

    // Called at each step of each table ("copied" inside a rebuild, "committed" after a table's
    // commit); lets a test stop the process at a chosen point.
    using StepHook = std::function<void(const QString &step, const QString &table)>;
    static void setStepHook(StepHook hook);

private:
    struct Rule {
        bool exists = false;
        bool required = false;
        bool allowZeroLength = false;
    };

    void runStep(const QString &name, const std::function<void()> &step);
    void report(const std::exception &e, const QString &proc, int line);
    void CompareTable(const TableInfo &reference, const TableInfo &company);
    bool CompareField(const TableInfo &reference, const ColumnInfo &referenceField, const TableInfo &company,
                      const ColumnInfo &companyField);
    bool ModifyField(const ColumnInfo &referenceField, const TableInfo &company, const ColumnInfo &companyField);
    bool CreateMissingField(const TableInfo &company, const ColumnDefinition &referenceField, bool tableHasRows);
    void CreateMissing(const QString &name, const QString &kind);
    void rebuildTable(const TableInfo &reference, const TableInfo &company, const TableDefinition &companyDef, const TableDefinition &referenceDef,
                      const QStringList &changed, const QList<ColumnDefinition> &added);
    void createMissingIndexes(const TableInfo &reference);
    void createMissingTriggers(const TableInfo &reference);
    // What an older program left that the structure or the program needs mended, once here
    // rather than at every opening of a window: an invoice without a due date gets its date plus
    // one calendar month (before the field becomes required), an empty catalogue (the fixed items,
    // the invoice's fixed articles, their accounts) the template's rows, and an empty name of the
    // assistance line the template's.
    void repairDueDates();
    void fillFromTemplate(const QString &table);
    void repairAssistanceName();
    // Invoice lines an older program left without their pricing rule get the rule their stored
    // prices show (a line the tariff priced in a currency its value in it back, flat fees too),
    // so a corrected rate prices them as the rule says; retried while a line has none.
    void fillTariffValues();
    // Notes of a file whose structure lacked the assistance's currency mark (stamped before it,
    // or not at all) take it from their tariff; retried until an upgrade has stamped the file.
    void fillAssistanceMarks();
    // KO_INFO.VERSIUNE as the upgrade found it; none when it is missing or unreadable.
    std::optional<int> versiuneStampilata() const;
    void ensureRulesTable();
    void syncRule(const QString &referenceTable, const QString &referenceField, const QString &companyTable,
                  const QString &companyField);
    QHash<QString, Rule> readRules(const Connection &connection) const;
    bool existsInSchema(const QString &type, const QString &name) const;
    bool definedAsTemplate(const QString &type, const QString &name, const QString &sql) const;
    void checkConvertible(const ColumnInfo &referenceField, const TableInfo &company, const ColumnInfo &companyField);
    QString copyExpression(const ColumnInfo &referenceField, const QString &column) const;

    QString m_caleBD;
    QString m_caleReferinta;
    Connection m_ref;
    Connection m_db;
    DatabaseSchema m_refSchema;
    DatabaseSchema m_dbSchema;
    QHash<QString, Rule> m_refRules;
    QHash<QString, Rule> m_dbRules;
    bool m_dbHasRules = false;
    bool m_refuseUnconverted = false;
    std::optional<int> m_versiune;
    std::optional<TvError> m_firstError;
    // What a step reports (a value that does not convert, an index its rows break), shown once the
    // step's transaction has ended.
    QStringList m_reports;
};
