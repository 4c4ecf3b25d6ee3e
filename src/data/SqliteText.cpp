/*
 * Turns a SQLite failure into the program's Romanian sentence. A trigger's RAISE text passes
 * through unchanged. Otherwise SQLite's English message is tried against kPatterns in order, and
 * the first shape that matches gives its sentence with the captured names put back in. A unique or
 * primary key refusal that matched no shape still gets the unique sentence, and anything else
 * falls to a text chosen by the result code; isUnique recognises both unique sentences by the
 * prefix they share.
 */
#include "SqliteText.h"

#include "FileUtil.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// The prefix that both unique sentences begin with: the first entry of kPatterns and the fallback
// in `of`. isUnique only looks for this, so changing how either sentence starts means changing
// this too.
const QString kUnique = QStringLiteral("Valoare repetata in ");

// SQLite's messages that name what failed, and the program's sentence around the same names
// (%1, %2, %3: the captures in order).
struct Pattern {
    const char *english;
    const char *romanian;
};

// Tried in this order, and the first match wins; every pattern is anchored at both ends, so a
// message with extra words matches none and falls through to the code. Example: "NOT NULL
// constraint failed: T.c" captures "T.c" and gives the second sentence with T.c in place of %1.
const Pattern kPatterns[] = {
    {"^UNIQUE constraint failed: (.+)$", "Valoare repetata in %1: exista deja un rand cu aceeasi valoare"},
    {"^NOT NULL constraint failed: (.+)$", "Camp obligatoriu necompletat: %1"},
    {"^CHECK constraint failed: (.+)$", "Valoare nepermisa: nu respecta regula %1"},
    {"^FOREIGN KEY constraint failed$", "Randul trimite la date care nu exista, sau alte date trimit la el"},
    {"^cannot store (\\S+) value in (\\S+) column (.+)$", "Campul %3 nu primeste o valoare de tipul %1"},
    {"^no such table: (.+)$", "Tabela %1 nu exista in baza de date"},
    {"^no such column: (.+)$", "Campul %1 nu exista"},
    {"^no such function: (.+)$", "Functia %1 nu exista"},
    {"^no such (?:index|view|trigger|savepoint): (.+)$", "%1 nu exista in baza de date"},
    {"^(?:table|index|view|trigger) (.+) already exists$", "%1 exista deja in baza de date"},
    {"^near \"(.*)\": syntax error$", "Instructiunea SQL este gresita langa \"%1\""},
    {"^incomplete input$", "Instructiunea SQL este incompleta"},
    {"^unrecognized token: (.+)$", "Instructiunea SQL contine un semn necunoscut: %1"},
    {"^table (\\S+) has (\\d+) columns but (\\d+) values were supplied$", "Tabela %1 are %2 campuri, dar s-au dat %3 valori"},
    {"^(\\d+) values for (\\d+) columns$", "S-au dat %1 valori pentru %2 campuri"},
    {"^ambiguous column name: (.+)$", "Campul %1 se gaseste in mai multe tabele ale instructiunii"},
    {"^duplicate column name: (.+)$", "Campul %1 apare de doua ori"},
    {"^wrong number of arguments to function (.+)\\(\\)$", "Functia %1 a primit un numar gresit de valori"},
    {"^too many SQL variables$", "Instructiunea SQL are prea multe valori"},
};

// What a result code says when its message names nothing the program knows.
QString ofCode(int code)
{
    // A non-empty text from FileUtil::sqliteErrorText takes precedence over every case below.
    if (const QString file = FileUtil::sqliteErrorText(code); !file.isEmpty())
        return file;
    // Only the primary code, the low eight bits, picks the case: SQLITE_CONSTRAINT_UNIQUE (2067)
    // masks to 19, which is SQLITE_CONSTRAINT. The default shows that masked number.
    switch (code & 0xff) {
    case SQLITE_INTERNAL: return QStringLiteral("Eroare interna a bazei de date");
    case SQLITE_ABORT: return QStringLiteral("Operatia a fost abandonata; nu s-a salvat nimic");
    case SQLITE_NOMEM: return QStringLiteral("Memorie insuficienta");
    case SQLITE_INTERRUPT: return QStringLiteral("Operatia a fost intrerupta");
    case SQLITE_NOTFOUND: return QStringLiteral("Operatie necunoscuta a bazei de date");
    case SQLITE_PROTOCOL: return QStringLiteral("Fisierul bazei de date nu a putut fi blocat; incercati din nou");
    case SQLITE_SCHEMA: return QStringLiteral("Structura bazei de date s-a schimbat intre timp; incercati din nou");
    case SQLITE_TOOBIG: return QStringLiteral("Textul sau valoarea este prea mare");
    case SQLITE_CONSTRAINT: return QStringLiteral("Randul nu respecta regulile bazei de date");
    case SQLITE_MISMATCH: return QStringLiteral("Valoarea nu are tipul cerut");
    case SQLITE_MISUSE: return QStringLiteral("Baza de date a fost folosita gresit de program");
    case SQLITE_NOLFS: return QStringLiteral("Fisierul este prea mare pentru disc");
    case SQLITE_FORMAT: return QStringLiteral("Formatul bazei de date este gresit");
    case SQLITE_RANGE: return QStringLiteral("Numar gresit de valori pentru instructiunea SQL");
    case SQLITE_ERROR: return QStringLiteral("Instructiunea SQL nu poate fi executata");
    default: return QStringLiteral("Eroare a bazei de date (codul %1)").arg(code & 0xff);
    }
}

}

namespace SqliteText {

QString of(int extendedCode, const QString &sqliteMessage)
{
    // A trigger's RAISE says what the schema's author wrote: the program's own words.
    if (extendedCode == SQLITE_CONSTRAINT_TRIGGER && !sqliteMessage.isEmpty())
        return sqliteMessage;
    // The regular expressions are built once, on the first call, and kept for the life of the
    // program.
    static const auto compiled = [] {
        std::vector<std::pair<QRegularExpression, QString>> out;
        for (const Pattern &p : kPatterns)
            out.emplace_back(QRegularExpression(QString::fromLatin1(p.english)), QString::fromLatin1(p.romanian));
        return out;
    }();
    for (const auto &[english, romanian] : compiled) {
        const QRegularExpressionMatch m = english.match(sqliteMessage);
        if (!m.hasMatch())
            continue;
        QString text = romanian;
        // Placeholders run from %1 to the last capture; no sentence in the table uses more than
        // three, so %1 is never the start of a %10.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            text.replace(QStringLiteral("%") + QString::number(i), m.captured(i));
        return text;
    }
    if ((extendedCode & 0xff) == SQLITE_CONSTRAINT
        && (extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY))
        return kUnique + QStringLiteral("tabela: exista deja un rand cu aceeasi valoare");
    return ofCode(extendedCode);
}

// With a handle, rc is not used, and the text comes from the handle's last extended code and
// message; without a handle, rc alone decides.
QString of(sqlite3 *db, int rc)
{
    if (!db)
        return ofCode(rc);
    return of(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

bool isUnique(const QString &text)
{
    return text.contains(kUnique);
}

}
