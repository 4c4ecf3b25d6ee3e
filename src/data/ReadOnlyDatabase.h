#pragma once

#include "TableMetadata.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;

// A database file looked at without being changed: opened on its own, apart from the shared
// connections and without their settings, so no journal mode is switched and, unless asked (a
// company's own file), no journal beside it is rolled into it. Meant for a file that is not the
// program's database yet (a backup about to be restored), or a company's file read apart from the
// session. Failures throw TvError.
class ReadOnlyDatabase {
public:
    // What becomes of a journal a write left unfinished beside the file. A file that is not the
    // program's database yet leaves it (hotJournal tells it). A company's own file is opened as each
    // connection of the program opens it, so the write is rolled back first, where this user may
    // write the file: the journal of a restore or compaction that was stopped is no reason to refuse
    // a look. Nothing else is ever written through it.
    enum class Journal { Leave, RollBack };

    explicit ReadOnlyDatabase(const QString &path, Journal journal = Journal::Leave);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;

    // Whether a journal of an unfinished write stands beside the file: reading it would need that
    // write rolled back, which a look never does.
    bool hotJournal();
    // The first column of the first row; Null when there is no row.
    Value scalar(const QString &sql, const QList<Value> &params = {});
    // Its tables with their columns, indexes and triggers, and its views.
    DatabaseSchema schema();

private:
    struct Closer {
        void operator()(sqlite3 *db) const;
    };
    QString m_path;
    std::unique_ptr<sqlite3, Closer> m_db;
    bool m_walBefore = false;
    bool m_shmBefore = false;
};
