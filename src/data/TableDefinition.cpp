/*
 * Reads the text of a CREATE TABLE statement into its column definitions, its table constraints
 * and the options after the closing parenthesis, keeping each piece's text as written; toSql
 * writes them back. A small tokenizer that records each token's parenthesis depth drives all of
 * it. parse splits the column list at top-level commas of the list. Each ColumnDefinition query
 * re-tokenizes its own text, so there the column's top level is depth zero. Edits to a column,
 * such as renaming it or taking out its PRIMARY KEY clause, cut that text at token positions and
 * keep every other character.
 */
#include "TableDefinition.h"

#include "DataError.h"
#include "TvError.h"

namespace {

struct Token {
    enum Kind { Word, Quoted, String, Punct } kind;
    int start;
    int end;      // one past the last character
    QString text; // a word or quoted identifier unquoted; punctuation as is
    int depth;    // parenthesis depth before the token
};

bool isWordChar(QChar c)
{
    // The dot keeps a qualified name such as main.T, or a number such as 1.5, as a single word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

QList<Token> tokenize(const QString &s)
{
    QList<Token> tokens;
    int depth = 0;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int close = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else if (c == u'"' || c == u'`' || c == u'\'' || c == u'[') {
            const QChar closer = c == u'[' ? QChar(u']') : c;
            const int start = i;
            QString text;
            ++i;
            while (i < n) {
                if (s[i] == closer) {
                    // A doubled closing quote stands for one quote inside the name or text; a
                    // bracketed name has no such escape, and its first ] ends it.
                    if (closer != u']' && i + 1 < n && s[i + 1] == closer) {
                        text += closer;
                        i += 2;
                        continue;
                    }
                    break;
                }
                text += s[i++];
            }
            // Steps past the closing quote; an unclosed quote runs to the end of the text, and
            // qMin keeps end within it.
            ++i;
            tokens.append({c == u'\'' ? Token::String : Token::Quoted, start, qMin(i, n), text, depth});
        } else if (isWordChar(c)) {
            const int start = i;
            while (i < n && isWordChar(s[i]))
                ++i;
            tokens.append({Token::Word, start, i, s.mid(start, i - start), depth});
        } else {
            // An opening parenthesis carries the depth outside it and its closing one the depth
            // inside, so a table's column list opens at depth zero and closes at depth one.
            tokens.append({Token::Punct, i, i + 1, QString(c), depth});
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            ++i;
        }
    }
    return tokens;
}

bool isKeyword(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool startsConstraint(const Token &t)
{
    // Words that end a column's type in parse: from the first of these at the list's top level,
    // the rest of the item is the column's constraints.
    static const char *const words[] = {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK",
                                        "DEFAULT", "COLLATE", "REFERENCES", "GENERATED", "AS"};
    for (const char *w : words)
        if (isKeyword(t, w))
            return true;
    return false;
}

// The tokens of one column definition, relative to its own text.
QList<Token> columnTokens(const ColumnDefinition &c)
{
    return tokenize(c.text);
}

// Start and end (in the column's text) of its PRIMARY KEY clause; start -1 when none.
QPair<int, int> primaryKeySpan(const ColumnDefinition &c)
{
    const QList<Token> t = columnTokens(c);
    // Starts at 1 because token 0 is the column's name, and i >= 3 keeps the CONSTRAINT test off
    // that name. Example: for x INTEGER CONSTRAINT pk PRIMARY KEY DESC AUTOINCREMENT, PRIMARY is
    // token 4, and the span runs from CONSTRAINT through AUTOINCREMENT.
    for (int i = 1; i + 1 < t.size(); ++i) {
        if (t[i].depth != 0 || !isKeyword(t[i], "PRIMARY") || !isKeyword(t[i + 1], "KEY"))
            continue;
        int start = t[i].start;
        if (i >= 3 && isKeyword(t[i - 2], "CONSTRAINT"))
            start = t[i - 2].start;
        int j = i + 2;
        if (j < t.size() && (isKeyword(t[j], "ASC") || isKeyword(t[j], "DESC")))
            ++j;
        // ON CONFLICT is taken together with the resolution word after it, three tokens, and only
        // when that word is there.
        if (j + 2 < t.size() && isKeyword(t[j], "ON") && isKeyword(t[j + 1], "CONFLICT"))
            j += 3;
        if (j < t.size() && isKeyword(t[j], "AUTOINCREMENT"))
            ++j;
        return {start, t[j - 1].end};
    }
    return {-1, -1};
}

[[noreturn]] void notATable(const QString &sql)
{
    throw TvError(DataError::ItemNotFound, QStringLiteral("Definitia tabelei nu poate fi citita: %1").arg(sql.left(80)));
}

}

QString ColumnDefinition::renamed(const QString &newName) const
{
    const QList<Token> t = columnTokens(*this);
    // Everything after the first token, the old name, is kept: "Old" TEXT NOT NULL renamed to New
    // gives "New" TEXT NOT NULL.
    if (t.isEmpty())
        return SqlIdent::quote(newName);
    const QString rest = text.mid(t.first().end).trimmed();
    return rest.isEmpty() ? SqlIdent::quote(newName) : SqlIdent::quote(newName) + u' ' + rest;
}

QString ColumnDefinition::withoutPrimaryKey() const
{
    const auto span = primaryKeySpan(*this);
    if (span.first < 0)
        return text;
    // The text on each side of the clause is trimmed and joined with one space: id INTEGER PRIMARY
    // KEY NOT NULL gives id INTEGER NOT NULL.
    return (text.left(span.first).trimmed() + u' ' + text.mid(span.second).trimmed()).trimmed();
}

QString ColumnDefinition::primaryKeyClause() const
{
    const auto span = primaryKeySpan(*this);
    return span.first < 0 ? QString() : text.mid(span.first, span.second - span.first);
}

bool ColumnDefinition::isNotNull() const
{
    const QList<Token> t = columnTokens(*this);
    // Only top-level tokens after the name count, so a NOT NULL inside a CHECK's parentheses is
    // not taken for the column's own.
    for (int i = 1; i + 1 < t.size(); ++i)
        if (t[i].depth == 0 && isKeyword(t[i], "NOT") && isKeyword(t[i + 1], "NULL"))
            return true;
    return false;
}

bool ColumnDefinition::hasNonNullDefault() const
{
    const QList<Token> t = columnTokens(*this);
    // The first top-level DEFAULT decides, and only a plain NULL word after it gives false.
    for (int i = 1; i + 1 < t.size(); ++i)
        if (t[i].depth == 0 && isKeyword(t[i], "DEFAULT"))
            return !isKeyword(t[i + 1], "NULL");
    return false;
}

bool ColumnDefinition::hasUnique() const
{
    const QList<Token> t = columnTokens(*this);
    for (int i = 1; i < t.size(); ++i)
        if (t[i].depth == 0 && isKeyword(t[i], "UNIQUE"))
            return true;
    return false;
}

TableDefinition TableDefinition::parse(const QString &createSql)
{
    const QList<Token> t = tokenize(createSql);
    int open = -1;
    for (int i = 0; i < t.size(); ++i) {
        // The first top-level parenthesis opens the column list; a leading CREATE and at least two
        // tokens must come before it.
        if (t[i].kind == Token::Punct && t[i].text == u"(" && t[i].depth == 0) {
            open = i;
            break;
        }
    }
    if (open < 2 || !isKeyword(t[0], "CREATE"))
        notATable(createSql);

    TableDefinition def;
    int itemStart = open + 1;
    int close = -1;
    auto addItem = [&](int from, int to) {   // tokens [from, to)
        if (from >= to)
            notATable(createSql);
        const QString itemText = createSql.mid(t[from].start, t[to - 1].end - t[from].start);
        const Token &first = t[from];
        // Only an unquoted keyword opens a table constraint, so a quoted column named "unique"
        // stays a column.
        const bool isConstraint = first.kind == Token::Word
                                  && (isKeyword(first, "CONSTRAINT") || isKeyword(first, "PRIMARY")
                                      || isKeyword(first, "UNIQUE") || isKeyword(first, "CHECK")
                                      || isKeyword(first, "FOREIGN"));
        if (isConstraint) {
            def.constraints.append(itemText);
            return;
        }
        ColumnDefinition c;
        c.name = first.text;
        c.text = itemText;
        int typeEnd = from + 1;
        // The type is every token after the name up to the first constraint word at the list's top
        // level, which is depth one here: in price DECIMAL(10, 2) NOT NULL, the type is
        // DECIMAL(10, 2).
        while (typeEnd < to && !(t[typeEnd].depth == 1 && startsConstraint(t[typeEnd])))
            ++typeEnd;
        if (typeEnd > from + 1)
            c.typeText = createSql.mid(t[from + 1].start, t[typeEnd - 1].end - t[from + 1].start);
        c.inlinePrimaryKey = primaryKeySpan(c).first >= 0;
        def.columns.append(c);
    };
    for (int i = open + 1; i < t.size(); ++i) {
        const Token &tok = t[i];
        // Tokens deeper than the list itself are skipped, so the comma in DECIMAL(10, 2) never
        // splits an item.
        if (tok.kind != Token::Punct || tok.depth > 1)
            continue;
        if (tok.text == u"," && tok.depth == 1) {
            addItem(itemStart, i);
            itemStart = i + 1;
        } else if (tok.text == u")" && tok.depth == 1) {
            addItem(itemStart, i);
            close = i;
            break;
        }
    }
    // A text with no closing parenthesis, or a list of constraints only, is not a table
    // definition; an empty item, such as two commas in a row, is already refused in addItem.
    if (close < 0 || def.columns.isEmpty())
        notATable(createSql);
    // The text after the list, such as WITHOUT ROWID, with one trailing semicolon taken off.
    def.options = createSql.mid(t[close].end).trimmed();
    if (def.options.endsWith(u';'))
        def.options.chop(1);
    return def;
}

const ColumnDefinition *TableDefinition::column(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &columns[i];
}

int TableDefinition::indexOf(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TableDefinition::hasTablePrimaryKey() const
{
    for (const QString &c : constraints) {
        const QList<Token> t = tokenize(c);
        for (int i = 0; i + 1 < t.size(); ++i)
            if (t[i].depth == 0 && isKeyword(t[i], "PRIMARY") && isKeyword(t[i + 1], "KEY"))
                return true;
    }
    return false;
}

bool TableDefinition::withoutRowid() const
{
    const QList<Token> t = tokenize(options);
    for (int i = 0; i + 1 < t.size(); ++i)
        if (isKeyword(t[i], "WITHOUT") && isKeyword(t[i + 1], "ROWID"))
            return true;
    return false;
}

QString TableDefinition::toSql(const QString &tableName) const
{
    QStringList items;
    for (const ColumnDefinition &c : columns)
        items.append(c.text);
    items.append(constraints);
    // The table name is quoted anew; column and constraint texts go back as they were written, one
    // per line.
    QString sql = QStringLiteral("CREATE TABLE %1 (\n    %2\n)").arg(SqlIdent::quote(tableName), items.join(QLatin1String(",\n    ")));
    if (!options.isEmpty())
        sql += u' ' + options;
    return sql;
}

namespace SqlIdent {

QString quote(const QString &identifier)
{
    QString s = identifier;
    // Each double quote is doubled: a"b becomes "a""b".
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

}
