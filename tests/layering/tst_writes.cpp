/*
 * Finds every write of the program by reading its sources as text, holds the result against
 * tests/layering/writes.txt, and keeps window files from writing. lex turns a file into code with
 * each string literal as a mark, segmentsOf splits that code into statements named by their
 * function, chainsOf joins literals as the program joins them, and sqlWrites and codeWrites read
 * writes from the joined SQL and from calls. scan runs this once per tree and writesIn keeps the
 * result, so the list check, the window check and the ruled-cell check share one pass. guardLifted
 * separately reads code and build files for anything that would lift the compiler's guard.
 */
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cstdio>

// Every write of the program is listed in tests/layering/writes.txt with the check that guards it,
// as "file | function | what | check": each INSERT, UPDATE, DELETE, REPLACE, table change (CREATE,
// ALTER, DROP), VACUUM or script the code sends, each page copy, each updatable recordset it opens
// and each file it removes, renames, copies or writes. A write added to src without its row, or a
// row whose write is gone, fails the build's tests, so the list stays the whole list.

namespace {

// True for a letter, digit or underscore: lex uses it to tell whether the character before a quote
// belongs to a name or a number.
bool isIdent(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The C++ text split into its string literals and its code. Comments and preprocessor lines are
// left out of the code (a macro's text stays, as "NAME = text;"); each string literal stands in it
// as one kMark.
constexpr QChar kMark(u'\x01');

// line is where the literal starts in the file; text has its escapes resolved and its continued
// lines joined. at points at the literal's mark, a control character, so patterns can keep out of
// literals with [^\x01] and an argument holding the mark is known to hold a literal rather than a
// name.
struct Literal {
    int line;
    qsizetype at;  // position of its mark in the code
    QString text;
};

// Every character reaches code through push in lex, so code and codeLines stay the same length and
// codeLines[at] is the line of the code at at. includes holds each include's name as written, path
// and all.
struct Source {
    QString code;
    QList<int> codeLines;  // the line of each character of code
    QList<Literal> literals;
    QStringList includes;
};

// Example: "INSERT\tINTO" becomes "INSERT INTO", so the SQL patterns see one space; any other
// escape keeps only its second character, so an escaped quote gives a quote.
QChar unescaped(QChar c)
{
    // White space written as an escape is white space to SQL.
    static const QString space = QStringLiteral("ntrvf");
    return space.contains(c) ? QLatin1Char(' ') : c;
}

// Reads the text once, character by character. lineStart holds while only white space has followed
// the last newline and is what makes a '#' a directive; inDefine holds from a #define to the end
// of its logical line. Comments and directives other than #define leave nothing in code, and every
// branch of an #if is read alike, since no directive is evaluated.
Source lex(const QString &text)
{
    // Anchored at the directive's '#', since a directive is collected from there.
    static const QRegularExpression includeLine(QStringLiteral("^#\\s*include\\s*[<\"]([^>\"]+)[>\"]"));
    static const QRegularExpression defineLine(QStringLiteral("#\\s*define\\s+(\\w+)"));
    Source out;
    int line = 1;
    bool lineStart = true;
    bool inDefine = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    out.code.reserve(n);
    out.codeLines.reserve(n);
    // Each character pushed carries the line it stands on, so a write found later is reported at
    // its line.
    auto push = [&](QChar c) {
        out.code.append(c);
        out.codeLines.append(line);
    };
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        // A macro's text ends at the first newline that is not escaped; the ';' put before it
        // closes the macro as a statement of its own for segmentsOf.
        if (c == QLatin1Char('\n')) {
            if (inDefine)
                push(QLatin1Char(';'));
            inDefine = false;
            ++line;
            lineStart = true;
            push(c);
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('\n')) {
            // An escaped newline joins two lines, even inside a #define, which therefore goes on;
            // line still advances so later positions keep their true lines.
            ++line;
            i += 2;
        } else if (c == QLatin1Char('#') && lineStart
                   && defineLine.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption).hasMatch()) {
            // A macro's text is a statement of its own, named after the macro.
            const QRegularExpressionMatch m =
                defineLine.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            // "NAME =" is put before the macro's text, so declaredName later reads NAME as the
            // scope of its literals. Example: a #define of SQL_STERGE continued over three lines
            // becomes "SQL_STERGE =" followed by its two literals' marks and a ';'.
            for (const QChar ch : m.captured(1) + QStringLiteral(" ="))
                push(ch);
            i += m.capturedLength();
            inDefine = true;
            lineStart = false;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // The comment goes but its newline does not, so the next pass counts the line.
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Newlines inside the comment still advance line; a comment that never closes runs to
            // the end of the text.
            i += 2;
            while (i < n && !(text.at(i) == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/'))) {
                if (text.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            i += 2;
        } else if (c == QLatin1Char('#') && lineStart) {
            // Any other directive, continuations and all, leaves the code; only an #include's name
            // is kept.
            QString directive;
            while (i < n && text.at(i) != QLatin1Char('\n')) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
                    ++line;
                    i += 2;
                    continue;
                }
                directive.append(text.at(i));
                ++i;
            }
            if (const QRegularExpressionMatch m = includeLine.match(directive); m.hasMatch())
                out.includes << m.captured(1).trimmed();
        } else if (c == QLatin1Char('"') && i > 0 && text.at(i - 1) == QLatin1Char('R')
                   && (i < 2 || !isIdent(text.at(i - 2)) || QStringLiteral("uUL8").contains(text.at(i - 2)))) {
            // R"delim( ... )delim"
            const int start = line;
            // The delimiter is the text between the quote and the first '('; the literal runs to
            // ")delimiter" and a quote, with no escape resolved. The R was already pushed as plain
            // code, which is why wrapperAtEnd strips a lone R before a mark.
            const qsizetype open = text.indexOf(QLatin1Char('('), i);
            const QString close = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + QLatin1Char('"');
            const qsizetype end = open < 0 ? -1 : text.indexOf(close, open);
            const QString literal = open < 0 || end < 0 ? QString() : text.mid(open + 1, end - open - 1);
            // A raw literal may span lines; they are counted so later code keeps its line.
            line += int(literal.count(QLatin1Char('\n')));
            out.literals.append({start, out.code.size(), literal});
            push(kMark);
            i = end < 0 ? n : end + close.size();
        } else if (c == QLatin1Char('\'') && i > 0 && text.at(i - 1).isLetterOrNumber()) {
            // A digit separator (1'000), unless a prefix (u'x', L'x') stands before the quote.
            qsizetype s = i - 1;
            // Walks back to the start of the name or number before the quote. Example: in "n =
            // 1'000" it stops at '1', a digit, so the quote stays as code; in u'x' it stops at
            // 'u', and the character literal is skipped whole.
            while (s > 0 && isIdent(text.at(s - 1)))
                --s;
            if (text.at(s).isDigit()) {
                push(c);
                ++i;
                continue;
            }
            // A prefixed character literal leaves two quotes in code with nothing between.
            push(c);
            ++i;
            while (i < n && text.at(i) != QLatin1Char('\'') && text.at(i) != QLatin1Char('\n'))
                i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
            ++i;
            push(c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A literal ends at its closing quote or at an unescaped newline, so one left open
            // cannot take in the lines after it.
            const int start = line;
            QString literal;
            ++i;
            while (i < n && text.at(i) != c && text.at(i) != QLatin1Char('\n')) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    if (text.at(i + 1) == QLatin1Char('\n'))
                        ++line;
                    else
                        literal.append(unescaped(text.at(i + 1)));
                    i += 2;
                    continue;
                }
                literal.append(text.at(i));
                ++i;
            }
            ++i;
            lineStart = false;
            if (c == QLatin1Char('"')) {
                out.literals.append({start, out.code.size(), literal});
                push(kMark);
            } else {
                // A character literal leaves two quotes with no content, so a ';' or brace inside
                // one cannot split a statement.
                push(c);
                push(c);
            }
        } else {
            // White space keeps lineStart, so an indented "  #  include" is still a directive.
            if (!c.isSpace())
                lineStart = false;
            push(c);
            ++i;
        }
    }
    return out;
}

// Where a piece of code stands: the function (or, outside one, the declaration) it belongs to.
struct Segment {
    // start and end are positions in Source::code; end is the ';', '{' or '}' that closed the
    // piece, itself not included. inFunction is true inside a function's body, lambdas and inner
    // blocks included.
    qsizetype start;
    qsizetype end;
    QString scope;
    bool inFunction;
};

// Takes the first name followed, past an optional [...], by '=', '{', '(' or the end. Example:
// "const QString kSql = " and a mark gives kSql, since "const" and "QString" are each followed by
// another name; a piece with no such name gives "?".
QString declaredName(const QString &code)
{
    static const QRegularExpression name(QStringLiteral("([A-Za-z_]\\w*)\\s*(?:\\[[^\\]]*\\]\\s*)?(?:=|\\{|\\(|$)"));
    const QRegularExpressionMatch m = name.match(code.trimmed());
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?");
}

// The name a function's header gives it: the identifier before its first parenthesis.
QString functionName(QString header)
{
    // Access labels go first, since the piece after a class's brace can begin with "public:"
    // before a member's header; the (?!:) keeps a qualified name's "::" from being taken for a
    // label.
    static const QRegularExpression access(QStringLiteral("\\b(?:public|protected|private|signals|slots|Q_SLOTS|Q_SIGNALS)\\s*:(?!:)"));
    static const QRegularExpression nameBefore(QStringLiteral("((?:[\\w~]+::)*(?:operator\\s*[^\\s(]+|[\\w~]+))\\s*$"));
    header.replace(access, QStringLiteral(" "));
    const qsizetype paren = header.indexOf(QLatin1Char('('));
    const QString before = header.left(paren);
    // A '=' before the first parenthesis marks a variable set by a call or a lambda, named by what
    // stands before the '='.
    if (before.contains(QLatin1Char('=')))
        return declaredName(before.section(QLatin1Char('='), 0, 0) + QLatin1Char('='));
    // Example: "void Lista::scrie(const Value &v) const" gives "Lista::scrie"; "Lista::Lista(int
    // a) : m_a(a), m_b" gives "Lista::Lista", the first parenthesis being the constructor's own.
    const QRegularExpressionMatch m = nameBefore.match(before);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?");
}

// Splits the code into statements (at ';', '{' and '}') and names the scope of each.
QList<Segment> segmentsOf(const QString &code)
{
    // The name after the keyword, past upper-case words such as an export macro, up to a ':' that
    // begins a base list (not '::') or the end. Example: "class Rand : public QObject " gives
    // Rand.
    static const QRegularExpression typeHeader(
        QStringLiteral("\\b(?:class|struct|union|enum(?:\\s+class|\\s+struct)?)\\s+(?:[A-Z_][A-Z0-9_]*\\s+)*((?:\\w+::)*\\w+)\\s*(?:final\\s*)?(?::[^:]|$)"));
    // The piece must begin with the type's keyword, so a parameter written "struct X *" does not
    // open a type.
    static const QRegularExpression typeStart(QStringLiteral("^\\s*(?:template\\s*<[^{]*>\\s*)?(?:typedef\\s+)?(?:class|struct|union|enum)\\b"));
    // A namespace or extern block opens a frame that adds nothing to names: "namespace {" followed
    // by "void helper() {" gives helper.
    static const QRegularExpression linkage(QStringLiteral("\\b(?:namespace|extern)\\b"));
    // Transparent is a namespace or linkage block; Type a class body, whose name prefixes its
    // members; Function a body named by its header; Block any brace inside a function, which keeps
    // the function's name.
    enum Kind { Transparent, Type, Function, Block };
    struct Frame {
        Kind kind;
        QString name;
    };
    QList<Frame> stack;
    QList<Segment> out;
    QString lastFunction;  // a function just closed: the brace of a member's initializer came before its body
    qsizetype start = 0;
    auto inFunction = [&] {
        for (const Frame &f : stack)
            if (f.kind == Function)
                return true;
        return false;
    };
    auto typePrefix = [&] {
        QString prefix;
        for (const Frame &f : stack)
            if (f.kind == Type)
                prefix += f.name + QStringLiteral("::");
        return prefix;
    };
    // Inside a function the innermost function frame names the piece; outside, the piece's own
    // declared name does, behind the enclosing types unless it is already qualified.
    auto scopeOf = [&](const QString &piece) {
        for (qsizetype k = stack.size() - 1; k >= 0; --k)
            if (stack.at(k).kind == Function)
                return stack.at(k).name;
        const QString name = declaredName(piece);
        return name.contains(QStringLiteral("::")) ? name : typePrefix() + name;
    };
    // Only ';', '{' and '}' split, and no literal or character literal can supply one, since lex
    // left marks and empty quotes in their place.
    for (qsizetype pos = 0; pos < code.size(); ++pos) {
        const QChar c = code.at(pos);
        if (c != QLatin1Char(';') && c != QLatin1Char('{') && c != QLatin1Char('}'))
            continue;
        const QString piece = code.mid(start, pos - start);
        if (c == QLatin1Char(';')) {
            out.append({start, pos, scopeOf(piece), inFunction()});
            // A ';' outside any function ends the chance that a later brace belongs to the
            // function just closed.
            if (!inFunction())
                lastFunction.clear();
        } else if (c == QLatin1Char('}')) {
            out.append({start, pos, scopeOf(piece), inFunction()});
            // A '}' with no open frame ends a piece and nothing more.
            if (!stack.isEmpty()) {
                const Frame closed = stack.takeLast();
                // Closing the outermost function remembers its name for a member initializer's
                // brace that may follow.
                if (closed.kind == Function && !inFunction())
                    lastFunction = closed.name;
            }
        } else if (inFunction()) {
            // A brace inside a function, from an if or a lambda, keeps the function's name: the
            // lambda's DELETE in helper is helper's write.
            out.append({start, pos, scopeOf(piece), inFunction()});
            stack.append({Block, QString()});
        } else if (piece.contains(linkage)) {
            out.append({start, pos, scopeOf(piece), inFunction()});
            stack.append({Transparent, QString()});
        } else if (!lastFunction.isEmpty() && (piece.trimmed().isEmpty() || piece.trimmed().startsWith(QLatin1Char(',')))) {
            // Worked through "Lista::Lista(int a) : m_a(a), m_b{a}" and its body: "m_b{" opens
            // Lista::Lista, "a}" closes it and remembers the name, and the empty piece before the
            // body's '{' opens Lista::Lista again; a piece starting with ',' does the same for a
            // later braced member.
            out.append({start, pos, lastFunction, inFunction()});
            stack.append({Function, lastFunction});
        } else if (typeStart.match(piece).hasMatch() && !piece.contains(QLatin1Char('='))) {
            // A '=' is excluded above because it marks an initialised variable whose type is named
            // at its start, not a type's body.
            const QRegularExpressionMatch m = typeHeader.match(piece);
            out.append({start, pos, scopeOf(piece), inFunction()});
            stack.append({Type, m.hasMatch() ? m.captured(1) : QStringLiteral("?")});
        } else {
            // Everything else that opens a brace outside a function is taken for a function, named
            // from its header or, without a parenthesis, by its declared name; so a braced global
            // such as "const QStringList kX = {" is named kX, and its literals are kX's.
            const bool call = piece.contains(QLatin1Char('('));
            QString name = call ? functionName(piece) : declaredName(piece);
            if (!name.contains(QStringLiteral("::")))
                name.prepend(typePrefix());
            out.append({start, pos, name, inFunction()});
            stack.append({Function, name});
        }
        start = pos + 1;
    }
    // The text after the last delimiter is a segment too, so the list covers the whole code.
    out.append({start, code.size(), scopeOf(code.mid(start)), inFunction()});
    return out;
}

// A text made of string literals joined as the compiler or the program joins them; a piece of code
// joined in (a table name held in a variable) stands as {code}.
struct Chain {
    // text is the joined literals, with "{code}" where an expression was joined in; at is the
    // first literal's mark, used for the line; scope is that of the segment it starts in.
    QString text;
    qsizetype at;
    QString scope;
    int statement;  // the segment it stands in: a statement's later chains may finish its SQL
};

// The chains of a file, and the variables and constants a chain was given to ("scope/name").
struct Chains {
    QList<Chain> list;
    // named is looked up by codeWrites, which skips an execute whose argument is a name found
    // here, its SQL having been read as a chain already.
    QSet<QString> named;
};

// Removes the .arg(...) calls of a piece of code between two literals.
QString withoutArgCalls(QString code)
{
    // Each ".arg(" is removed with its balanced arguments, and the search starts again. Example:
    // ").arg(t) + QStringLiteral(" becomes ") + QStringLiteral(", so a "%1" left in the literal
    // stands for the table.
    static const QRegularExpression arg(QStringLiteral("\\.\\s*arg\\s*\\("));
    for (QRegularExpressionMatch m = arg.match(code); m.hasMatch(); m = arg.match(code)) {
        qsizetype k = m.capturedEnd();
        int depth = 1;
        while (k < code.size() && depth > 0) {
            if (code.at(k) == QLatin1Char('('))
                ++depth;
            else if (code.at(k) == QLatin1Char(')'))
                --depth;
            ++k;
        }
        // If the parentheses never balance, the rest of the code goes.
        code.remove(m.capturedStart(), k - m.capturedStart());
    }
    return code;
}

// What joins two literals: nothing but wrappers and '+' (joined as they are), '+ code +' (joined
// with the code between), or anything else (not joined).
enum class Join { Direct, Spaced, Code, None };

const QRegularExpression &wrapperAtEnd()
{
    // Wrapper names, white space and '(' at the end of the code before a literal, including the
    // prefixes lex leaves before a mark, such as R, u8 or L.
    static const QRegularExpression re(QStringLiteral(
        "(?:\\b(?:QStringLiteral|QLatin1StringView|QLatin1String|QLatin1Literal|QByteArrayLiteral|QByteArray|QStringView|"
        "QString(?:\\s*::\\s*(?:fromLatin1|fromUtf8|fromLocal8Bit|fromStdString))?|u8R|u8|uR|UR|LR|R|u|U|L)|\\s|\\()+$"));
    return re;
}

// Example, for the code between two marks: a space, as between two literals side by side, or ") +
// QStringLiteral(" gives Direct; " << " gives Spaced; ") + kTabel + QStringLiteral(" gives Code
// with "kTabel"; "), QStringLiteral(" gives None, since two arguments are not one text.
Join joinOf(const QString &between, QString *code)
{
    // A user-defined literal suffix or a closing parenthesis after the first literal is not what
    // joins the two.
    static const QRegularExpression lead(QStringLiteral("^(?:\\b(?:_s|_L1|_ba|_qs)\\b|[\\s)])*"));
    QString s = withoutArgCalls(between);
    s.remove(lead);
    s.remove(wrapperAtEnd());
    if (s.isEmpty())
        return Join::Direct;
    // '+', QStringBuilder's '%' and a stream's '<<' all join.
    static const QRegularExpression opAtStart(QStringLiteral("^(?:\\+|%|<<)"));
    static const QRegularExpression opAtEnd(QStringLiteral("(?:\\+|%|<<)$"));
    const QRegularExpressionMatch first = opAtStart.match(s);
    if (!first.hasMatch())
        return Join::None;
    s = s.mid(first.capturedLength()).trimmed();
    if (s.isEmpty())  // items put to a list one by one stay apart
        return first.captured() == QLatin1String("<<") ? Join::Spaced : Join::Direct;
    const QRegularExpressionMatch last = opAtEnd.match(s);
    if (!last.hasMatch())
        return Join::None;
    s.chop(last.capturedLength());
    s = s.trimmed();
    // A ',', ';', '?' or '=' outside brackets joins nothing: "+ cond ? a : b +" is None, while "+
    // f(a, b) +" is Code, its comma being inside the call.
    int depth = 0;
    for (const QChar ch : s) {
        if (ch == QLatin1Char('(') || ch == QLatin1Char('['))
            ++depth;
        else if (ch == QLatin1Char(')') || ch == QLatin1Char(']'))
            --depth;
        else if (depth == 0 && QStringLiteral(",;?=").contains(ch))
            return Join::None;
        if (depth < 0)
            return Join::None;
    }
    // Brackets left open or closed too often, or nothing between two operators, join nothing. In
    // the code kept, '|' becomes '/', since a '|' would split a row of writes.txt.
    if (depth != 0 || s.isEmpty())
        return Join::None;
    *code = s.simplified().replace(QLatin1Char('|'), QLatin1Char('/'));
    return Join::Code;
}

// The code joined after a chain's last literal: "+ name" up to the end of the expression.
QString tailCode(const QString &after)
{
    // Example: after "DELETE FROM ", the code ") + QString::fromLatin1(tip.tabel)" gives
    // "QString::fromLatin1" and then, since a '(' follows, "(tip.tabel)", for "DELETE FROM
    // {QString::fromLatin1(tip.tabel)}". Code with no '+', '%' or '<<' after the literal gives an
    // empty text.
    static const QRegularExpression tail(QStringLiteral("^(?:\\b(?:_s|_L1|_ba|_qs)\\b|[\\s)])*(?:\\+|%|<<)\\s*([\\w:]+(?:\\s*(?:\\.|->)\\s*\\w+)*)"));
    const QRegularExpressionMatch m = tail.match(withoutArgCalls(after));
    if (!m.hasMatch())
        return QString();
    QString expr = m.captured(1);
    // A call: its arguments belong to it.
    const QString rest = withoutArgCalls(after).mid(m.capturedEnd());
    // A call's arguments are taken up to their balanced ')'; if it never comes, the name stands
    // alone.
    if (rest.trimmed().startsWith(QLatin1Char('('))) {
        const qsizetype open = rest.indexOf(QLatin1Char('('));
        int depth = 0;
        for (qsizetype k = open; k < rest.size(); ++k) {
            if (rest.at(k) == QLatin1Char('('))
                ++depth;
            else if (rest.at(k) == QLatin1Char(')') && --depth == 0) {
                expr += rest.mid(open, k - open + 1);
                break;
            }
        }
    }
    return expr.simplified().replace(QLatin1Char('|'), QLatin1Char('/'));
}

// Walks the segments in order with one cursor over the literals, both sorted by position. In a
// segment with a literal, the code before its first literal decides whether it goes on a
// variable's chain from an earlier statement or starts a new one; the later literals of the
// segment join the current chain or start others, as joinOf decides. Example: "QString sql =
// QStringLiteral(...)" with "UPDATE KO_TER " records f/sql, and a later "sql +=
// QStringLiteral(...)" with "SET A=?" adds to it, giving "UPDATE KO_TER SET A=?".
Chains chainsOf(const Source &source, const QList<Segment> &segments)
{
    // "sql += ...", "sql.append(...)" and "stream << ..." add to the text the variable holds.
    static const QRegularExpression appendTo(
        QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*(?:\\+=|<<|(?:\\.|->)\\s*append\\s*\\()([^\\x01]*)$"));
    // The (?!=) keeps "==" from being read as an assignment; the name taken is the last one before
    // a '='.
    static const QRegularExpression assignTo(QStringLiteral("([A-Za-z_]\\w*)\\s*=(?!=)[^\\x01]*$"));
    QList<Chain> chains;
    // Keyed by scope and name, so the same variable name in two functions never shares a chain.
    QHash<QString, int> byVariable;  // scope + variable -> its chain, for "sql += ..." in later statements
    qsizetype next = 0;
    for (qsizetype index = 0; index < segments.size(); ++index) {
        const Segment &segment = segments.at(index);
        const int statement = int(index);
        while (next < source.literals.size() && source.literals.at(next).at < segment.start)
            ++next;
        // A segment without a literal adds no chain.
        if (next >= source.literals.size() || source.literals.at(next).at >= segment.end)
            continue;
        const QString head = source.code.mid(segment.start, source.literals.at(next).at - segment.start);
        int current = -1;
        if (const QRegularExpressionMatch m = appendTo.match(head); m.hasMatch()) {
            const int target = byVariable.value(segment.scope + QLatin1Char('/') + m.captured(1), -1);
            QString code;
            // An append to a variable with no chain in this function joins nothing; it starts a
            // chain of its own, which that variable then names.
            const Join join = target < 0 ? Join::None : joinOf(QStringLiteral("+ ") + m.captured(2), &code);
            if (join != Join::None) {
                current = target;
                if (join == Join::Code)
                    chains[current].text += QLatin1Char('{') + code + QLatin1Char('}');
                else if (join == Join::Spaced)
                    chains[current].text += QLatin1Char(' ');
                chains[current].text += source.literals.at(next).text;
            }
        }
        if (current < 0) {
            chains.append({source.literals.at(next).text, source.literals.at(next).at, segment.scope, statement});
            current = int(chains.size()) - 1;
            if (const QRegularExpressionMatch m = assignTo.match(head); m.hasMatch())
                byVariable.insert(segment.scope + QLatin1Char('/') + m.captured(1), current);
            else if (const QRegularExpressionMatch a = appendTo.match(head); a.hasMatch())
                byVariable.insert(segment.scope + QLatin1Char('/') + a.captured(1), current);
        }
        ++next;
        // end is the position just after the last mark dealt with; the code from there to the next
        // mark is what may join them.
        qsizetype end = source.literals.at(next - 1).at + 1;
        while (next < source.literals.size() && source.literals.at(next).at < segment.end) {
            const Literal &literal = source.literals.at(next);
            QString code;
            const Join join = joinOf(source.code.mid(end, literal.at - end), &code);
            // Literals that do not join still belong to one statement: the new chain keeps the
            // statement's index, so sqlWrites can read an UPDATE's SET from it. Example:
            // q(QStringLiteral("UPDATE KO_COTE"), QStringLiteral(" SET A=?")) gives two chains of
            // one statement.
            if (join == Join::None) {
                // Code joined after a chain is kept though no literal follows it: in "\"DELETE
                // FROM \" + t, x" the t ends the chain as "{t}".
                if (const QString tail = tailCode(source.code.mid(end, literal.at - end)); !tail.isEmpty())
                    chains[current].text += QLatin1Char('{') + tail + QLatin1Char('}');
                chains.append({literal.text, literal.at, segment.scope, statement});
                current = int(chains.size()) - 1;
            } else {
                if (join == Join::Code)
                    chains[current].text += QLatin1Char('{') + code + QLatin1Char('}');
                else if (join == Join::Spaced)
                    chains[current].text += QLatin1Char(' ');
                chains[current].text += literal.text;
            }
            end = literal.at + 1;
            ++next;
        }
        // The code after the segment's last literal, as "+ t" before a ';', finishes the last
        // chain.
        if (const QString tail = tailCode(source.code.mid(end, segment.end - end)); !tail.isEmpty())
            chains[current].text += QLatin1Char('{') + tail + QLatin1Char('}');
    }
    Chains out{chains, {}};
    for (auto it = byVariable.cbegin(); it != byVariable.cend(); ++it)
        out.named.insert(it.key());
    // Each chain also gives "/scope"; for a constant or macro outside a function that is its own
    // name, so an execute of that name is known to send a text already read.
    for (const Chain &chain : chains)
        out.named.insert(QLatin1Char('/') + chain.scope);  // a constant or macro holding SQL
    return out;
}

// One write found: the function it stands in, what it writes, and its line (for the reader only).
struct Write {
    // scope and what make the key of writes.txt; line only places the write in the report's order.
    QString scope;
    QString what;
    int line;
};

// A table name as sqlWrites reads it: a name that may begin with '%' (an .arg placeholder) and may
// hold "{code}" pieces, with an optional part after one '.', or a name in double quotes, brackets
// or backquotes. Examples: "KO_TER", "%1", "{kTabel}", "main.KO_TER".
const QString kTable = QStringLiteral(
    "(?:\\{[^}]*\\}|[A-Za-z_%])(?:\\{[^}]*\\}|[\\w%])*(?:\\.(?:\\{[^}]*\\}|[\\w%])+)?|\"[^\"]+\"|\\[[^\\]]+\\]|`[^`]+`");

// The writes of one joined text. `following` holds the later texts of the same statement: an
// UPDATE whose table or SET stands there (another argument, a list joined later, a name chosen by
// ?:) is one statement all the same.
QList<Write> sqlWrites(const QString &text, const QString &scope, int line, const QString &following = QString())
{
    // The lookbehinds keep a verb inside a name or member (my_update, t.update) and the clauses
    // "ON UPDATE", "ON DELETE" and "FOR UPDATE" from counting; the optional group after the verb
    // is its table.
    static const QRegularExpression sql(
        QStringLiteral("(?<![\\w$.])(?<!\\bON )(?<!\\bFOR )"
                       "(INSERT(?: OR \\w+)? INTO|REPLACE INTO|DELETE FROM|UPDATE(?: OR (?:ROLLBACK|ABORT|REPLACE|FAIL|IGNORE))?|ALTER TABLE|"
                       "CREATE(?: UNIQUE| TEMP| TEMPORARY| VIRTUAL)? (?:TABLE|INDEX|VIEW|TRIGGER)(?: IF NOT EXISTS)?|"
                       "DROP (?:TABLE|INDEX|VIEW|TRIGGER)(?: IF EXISTS)?|VACUUM)(?![\\w])(?: (")
                       + kTable + QStringLiteral("))?"),
        QRegularExpression::CaseInsensitiveOption);
    // setNext needs SET right after the table, at the start of the text that follows it.
    static const QRegularExpression setNext(QStringLiteral("^ ?SET\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ifExists(QStringLiteral(" IF (?:NOT )?EXISTS$"));
    static const QRegularExpression tableThenSet(QStringLiteral("^(?:\\S+ ){1,3}SET\\b"), QRegularExpression::CaseInsensitiveOption);
    // A verb given by .arg: "%1 KO_TER SET ..." or "%1 INTO KO_TER ...".
    static const QRegularExpression argVerb(QStringLiteral("(?<![\\w$.])%\\d+ (?:(INTO) )?(") + kTable + QStringLiteral(")( SET\\b)?"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString simple = text.simplified();
    QList<Write> out;
    for (const QRegularExpressionMatch &m : sql.globalMatch(simple)) {
        // Upper-cased, with " IF EXISTS" or " IF NOT EXISTS" removed: "drop table if exists tmp_x"
        // gives "DROP TABLE" and TMP_X.
        QString verb = m.captured(1).toUpper().remove(ifExists);
        QString table = m.captured(2);
        if (verb.startsWith(QLatin1String("UPDATE"))) {
            // "UPDATE" in a message is a word, unless a table and SET follow it.
            const QString rest = simple.mid(m.capturedEnd());
            // An UPDATE needs a table and SET after it. When this text ends right there, the
            // statement's later texts may supply the SET, or, with no table here, one to three
            // words and then SET, which gives the table "{?}". Example: "UPDATE " + (a ? "KO_TER"
            // : "KO_VAL") + " SET A=?" leaves "UPDATE " alone with "KO_TER KO_VAL SET A=?"
            // following, so it counts as UPDATE {?}; a message that merely ends in "update" does
            // not.
            bool set = !table.isEmpty() && setNext.match(rest).hasMatch();
            if (!set && rest.trimmed().isEmpty()) {
                const QString later = following.simplified();
                if (!table.isEmpty())
                    set = setNext.match(later).hasMatch();
                else if (tableThenSet.match(later).hasMatch()) {
                    set = true;
                    table = QStringLiteral("{?}");
                }
            }
            if (!set)
                continue;
        }
        // The table group may have caught the word after VACUUM, which takes no table.
        if (verb == QLatin1String("VACUUM"))
            table.clear();
        // Quotes of any of the three kinds are stripped; a name holding "{code}" keeps its case,
        // since it is code, and any other is upper-cased.
        if (table.size() > 1 && QStringLiteral("\"[`").contains(table.front()))
            table = table.mid(1, table.size() - 2);
        if (!table.contains(QLatin1Char('{')))
            table = table.toUpper();
        out.append({scope, table.isEmpty() ? verb : verb + QLatin1Char(' ') + table, line});
    }
    // A verb supplied by .arg counts only with INTO after the placeholder or SET after the table:
    // "%1 KO_PAR SET D=?" gives "{verb} KO_PAR" and "%1 INTO KO_PAR" gives "{verb} INTO KO_PAR".
    for (const QRegularExpressionMatch &m : argVerb.globalMatch(simple)) {
        if (m.captured(1).isEmpty() && m.captured(3).isEmpty())
            continue;
        const QString table = m.captured(2).contains(QLatin1Char('{')) ? m.captured(2) : m.captured(2).toUpper();
        out.append({scope, m.captured(1).isEmpty() ? QStringLiteral("{verb} ") + table : QStringLiteral("{verb} INTO ") + table, line});
    }
    return out;
}

// The argument list that starts at code[open] == '(' (without the parentheses); empty when unbalanced.
QString argumentsAt(const QString &code, qsizetype open)
{
    // Counts parentheses from open; a ';' ends the search, so an argument list that holds a
    // lambda's statements gives an empty text. Literals are marks by now, so parentheses inside
    // them never count.
    int depth = 0;
    for (qsizetype k = open; k < code.size(); ++k) {
        if (code.at(k) == QLatin1Char('('))
            ++depth;
        else if (code.at(k) == QLatin1Char(')') && --depth == 0)
            return code.mid(open + 1, k - open - 1);
        else if (code.at(k) == QLatin1Char(';'))
            break;
    }
    return QString();
}

QStringList topLevelArguments(const QString &args)
{
    // Splits at commas outside (), {} and [], each part simplified. An empty list gives one empty
    // part, which callers take as no first argument.
    QStringList out;
    int depth = 0;
    QString current;
    for (const QChar ch : args) {
        if (ch == QLatin1Char('(') || ch == QLatin1Char('{') || ch == QLatin1Char('['))
            ++depth;
        else if (ch == QLatin1Char(')') || ch == QLatin1Char('}') || ch == QLatin1Char(']'))
            --depth;
        if (ch == QLatin1Char(',') && depth == 0) {
            out << current.simplified();
            current.clear();
        } else {
            current += ch;
        }
    }
    out << current.simplified();
    return out;
}

QString scopeAt(const QList<Segment> &segments, qsizetype at)
{
    // Segments are sorted by start and follow one another, so the last one starting at or before
    // at holds it. Example: with segments starting at 0, 12 and 40, position 20 falls in the
    // second.
    auto it = std::upper_bound(segments.cbegin(), segments.cend(), at, [](qsizetype a, const Segment &s) { return a < s.start; });
    return it == segments.cbegin() ? QStringLiteral("?") : std::prev(it)->scope;
}

bool inFunctionAt(const QList<Segment> &segments, qsizetype at)
{
    auto it = std::upper_bound(segments.cbegin(), segments.cend(), at, [](qsizetype a, const Segment &s) { return a < s.start; });
    // The same search as scopeAt, giving the segment's inFunction.
    return it != segments.cbegin() && std::prev(it)->inFunction;
}

// The variables of a type, each with the function it is declared in ("" for a member or a global).
QSet<QString> variablesOf(const QString &code, const QList<Segment> &segments, const QRegularExpression &declared)
{
    // A pattern with several alternatives captures the name in one of several groups; the first
    // non-empty one is taken. A name gets "function/" in front when declared in a function and "/"
    // alone otherwise.
    QSet<QString> names;
    for (const QRegularExpressionMatch &m : declared.globalMatch(code)) {
        int group = 1;
        while (group < m.lastCapturedIndex() && m.captured(group).isEmpty())
            ++group;
        const qsizetype at = m.capturedStart(group);
        names.insert((inFunctionAt(segments, at) ? scopeAt(segments, at) : QString()) + QLatin1Char('/') + m.captured(group));
    }
    return names;
}

bool declaredFor(const QSet<QString> &variables, const QString &scope, const QString &name)
{
    // Looks the name up in the function first, then among members and globals; blocks inside a
    // function are not told apart.
    return variables.contains(scope + QLatin1Char('/') + name) || variables.contains(QLatin1Char('/') + name);
}

// The code just before a position, enough to see a declaration's type.
QString codeBefore(const QString &code, qsizetype at)
{
    // 160 characters reach back past a return type and a qualified name; near the start of the
    // file, what there is.
    const qsizetype from = std::max<qsizetype>(0, at - 160);
    return code.mid(from, at - from);
}

// Declared ahead since codeWrites uses it and it is defined after.
bool opensForWriting(const QString &arguments);

// A function's own definition or declaration ("int Connection::execute("), not a call of it.
bool definedAt(const QString &code, qsizetype at)
{
    // A return type or keyword right before the possibly qualified name marks a definition or
    // declaration. Example: "void Connection::executeScript(" is skipped, while "const qint32 id =
    // insertRow(" is a call, since " = " stands between.
    static const QRegularExpression definition(QStringLiteral("\\b(?:void|int|qint32|bool|static|inline|auto)\\s+(?:\\w+::)*$"));
    return definition.match(codeBefore(code, at)).hasMatch();
}

// The writes made by calls in the code: recordsets, files, page copies and scripts.
QList<QPair<qsizetype, QString>> codeWrites(const Source &source, const QList<Segment> &segments, const QSet<QString> &named)
{
    // Each result pairs a position in code with what is written; writesOf turns the position into
    // its function and line.
    const QString &code = source.code;
    QList<QPair<qsizetype, QString>> out;
    auto each = [&](const QRegularExpression &re, const QString &what) {
        for (const QRegularExpressionMatch &m : re.globalMatch(code))
            out.append({m.capturedStart(), what});
    };

    // Updatable recordsets: a plain Recordset from them is still attached, and writes its row back
    // when the cursor moves off a changed one.
    static const QRegularExpression recordset(QStringLiteral("\\b(getUpdatableRecordset|queryUpdatable|GetSetInregistrari)\\s*\\("));
    static const QRegularExpression typeBefore(
        QStringLiteral("\\b(?:UpdatableRecordset|Recordset)\\s*[&*]?\\s*(?:\\w+::)*$"));
    // A call is skipped when a Recordset type stands right before its name, as in the definition
    // "Recordset Module1::getUpdatableRecordset(". "Recordset plain =
    // Module1::GetSetInregistrari(sql)" still counts, since "plain =" stands between.
    for (const QRegularExpressionMatch &m : recordset.globalMatch(code))
        if (!typeBefore.match(codeBefore(code, m.capturedStart())).hasMatch())
            out.append({m.capturedStart(), QStringLiteral("updatable recordset")});

    // std::filesystem by any alias it is given.
    static const QRegularExpression fsAlias(QStringLiteral("\\bnamespace\\s+(\\w+)\\s*=\\s*(?:::)?std::(?:experimental::)?filesystem\\b"));
    QSet<QString> fs;
    // "namespace fs = std::filesystem;" puts fs here, so fs::remove counts.
    for (const QRegularExpressionMatch &m : fsAlias.globalMatch(code))
        fs << m.captured(1);
    static const QRegularExpression fsCall(
        QStringLiteral("(?<![\\w:])(?:::)?((?:std::(?:experimental::)?filesystem)|\\w+)\\s*::\\s*(remove|remove_all|rename|copy|copy_file)\\s*\\("));
    for (const QRegularExpressionMatch &m : fsCall.globalMatch(code)) {
        // Only std::filesystem or an alias counts here. QFile::remove is left to the removed
        // pattern, and "std::remove(" captures just "std", which fails the check, so it too is
        // counted once, by that pattern.
        if (!m.captured(1).startsWith(QLatin1String("std::")) && !fs.contains(m.captured(1)))
            continue;
        const QString call = m.captured(2);
        out.append({m.capturedStart(), call.startsWith(QLatin1String("remove")) ? QStringLiteral("file remove")
                                       : call == QLatin1String("rename")        ? QStringLiteral("file rename")
                                                                                : QStringLiteral("file copy")});
    }

    // Calls on a QDir or QFile variable of the same function (or a member).
    static const QRegularExpression dirDeclared(QStringLiteral("\\bQDir\\b\\s*[&*]?\\s*([A-Za-z_]\\w*)\\s*[;,)({=]"));
    // A QFile held by value, reference, pointer or smart pointer.
    static const QRegularExpression fileDeclared(QStringLiteral(
        "\\bQFile\\b\\s*[&*]?\\s*([A-Za-z_]\\w*)\\s*[;,)({=]|\\b(?:unique_ptr|shared_ptr|QScopedPointer|QSharedPointer)\\s*<\\s*QFile\\s*>\\s*([A-Za-z_]\\w*)|"
        "\\b([A-Za-z_]\\w*)\\s*=\\s*(?:new\\s+QFile\\b|(?:std::)?make_(?:unique|shared)\\s*<\\s*QFile\\s*>)"));
    static const QRegularExpression settingsDeclared(QStringLiteral("\\bQSettings\\b\\s*[&*]?\\s*([A-Za-z_]\\w*)\\s*[;,)({=]"));
    static const QRegularExpression memberCall(
        QStringLiteral("\\b([A-Za-z_]\\w*)\\s*(?:\\.|->)\\s*(remove|copy|open|setValue|clear)\\s*\\(([^;]*)"));
    // Only this file's declarations are read; a member declared in a header is not among them.
    const QSet<QString> dirs = variablesOf(code, segments, dirDeclared);
    const QSet<QString> files = variablesOf(code, segments, fileDeclared);
    const QSet<QString> settings = variablesOf(code, segments, settingsDeclared);
    // Example: with "QDir dir(folder);", "dir.remove(name)" is a file remove; with "QFile
    // kept(p);", "kept.open(mode)" writes, since a mode held in a variable is not known to be
    // read-only; a remove, setValue or clear on a QSettings variable writes the settings.
    for (const QRegularExpressionMatch &m : memberCall.globalMatch(code)) {
        const QString scope = scopeAt(segments, m.capturedStart());
        const QString call = m.captured(2);
        if (call == QLatin1String("remove") && declaredFor(dirs, scope, m.captured(1)))
            out.append({m.capturedStart(), QStringLiteral("file remove")});
        else if (call == QLatin1String("copy") && declaredFor(files, scope, m.captured(1)))
            out.append({m.capturedStart(), QStringLiteral("file copy")});
        else if (call == QLatin1String("open") && declaredFor(files, scope, m.captured(1)) && opensForWriting(m.captured(3)))
            out.append({m.capturedStart(), QStringLiteral("file written in place")});
        else if (call != QLatin1String("open") && call != QLatin1String("copy") && declaredFor(settings, scope, m.captured(1)))
            out.append({m.capturedStart(), QStringLiteral("file settings written")});
    }
    // A file opened without a name of its own: QFile(path).open(...), QSettings(...).setValue(...).
    static const QRegularExpression temporaryFile(QStringLiteral("\\bQFile\\s*(?:\\([^;{}]*\\)|\\{[^;{}]*\\})\\s*\\.\\s*open\\s*\\(([^;]*)"));
    // A QFile made in place and opened at once, as QFile(p).open(QIODevice::Append), has no
    // variable to follow.
    for (const QRegularExpressionMatch &m : temporaryFile.globalMatch(code))
        if (opensForWriting(m.captured(1)))
            out.append({m.capturedStart(), QStringLiteral("file written in place")});
    static const QRegularExpression temporarySettings(
        QStringLiteral("\\bQSettings\\s*(?:\\([^;{}]*\\)|\\{[^;{}]*\\})\\s*\\.\\s*(?:setValue|remove|clear)\\s*\\("));
    each(temporarySettings, QStringLiteral("file settings written"));
    // Scratch files and folders: made, written and removed by the program itself.
    static const QRegularExpression scratch(QStringLiteral(
        "\\bQTemporary(File|Dir)\\s+[A-Za-z_]\\w*\\s*[;({=]|\\bnew\\s+QTemporary(File|Dir)\\b|\\bmake_(?:unique|shared)\\s*<\\s*QTemporary(File|Dir)\\s*>"));
    // Scratch files and folders count by their declaration or creation, whatever is done with them
    // afterwards.
    each(scratch, QStringLiteral("file scratch"));
    static const QRegularExpression permissions(
        QStringLiteral("\\bQFile\\s*::\\s*setPermissions\\s*\\(|(?:\\.|->)\\s*setPermissions\\s*\\(|(?<![\\w.>])(?:::)?f?chmod\\s*\\("));
    // A member setPermissions counts on any object; chmod and fchmod only when not called as
    // members.
    each(permissions, QStringLiteral("file permissions"));
    static const QRegularExpression staleLock(QStringLiteral("(?:\\.|->)\\s*removeStaleLockFile\\s*\\("));
    each(staleLock, QStringLiteral("file remove"));
    static const QRegularExpression blobWrite(QStringLiteral("\\bsqlite3_blob_write\\s*\\("));
    each(blobWrite, QStringLiteral("blob write"));

    // The record's row writers write for their caller: each call is a write of the caller's, guarded
    // by the caller's check. (A grid's updateRow() and a recordset's updateRow(row) take fewer arguments.)
    static const QRegularExpression helper(QStringLiteral("(?<![\\w:])(updateRow|insertRow)\\s*\\("));
    for (const QRegularExpressionMatch &m : helper.globalMatch(code)) {
        if (definedAt(code, m.capturedStart()))
            continue;
        // The argument count tells the record's row writers from the grid's and the recordset's:
        // updateRow with three arguments and insertRow with two count, while grid->updateRow() and
        // rs.updateRow(3) have one. The (?<![\w:]) keeps a qualified call out.
        const QStringList args = topLevelArguments(argumentsAt(code, m.capturedEnd() - 1));
        if (args.size() == (m.captured(1) == QLatin1String("updateRow") ? 3 : 2))
            out.append({m.capturedStart(), QStringLiteral("through ") + m.captured(1)});
    }

    // ".remove()" with no argument counts on any object, as in "QFile(p).remove()", while
    // "list.remove(3)" does not; a QDir made in place may hold parentheses one level deep in its
    // path.
    static const QRegularExpression removed(QStringLiteral(
        "\\bQFile\\s*::\\s*(?:remove|moveToTrash)\\s*\\(|\\.\\s*remove\\s*\\(\\s*\\)|(?:\\.|->)\\s*removeRecursively\\s*\\(|"
        "\\bQDir\\s*(?:\\([^;()]*(?:\\([^;()]*\\)[^;()]*)*\\)|\\{[^;{}]*\\})\\s*\\.\\s*remove\\s*\\(|"
        "(?<![\\w:.>])(?:::|std::)(?:unlink|unlinkat|remove)\\s*\\(|(?<![\\w:.>])unlink\\s*\\("));
    each(removed, QStringLiteral("file remove"));
    // A rename counts on any object, declared or not.
    static const QRegularExpression renamed(
        QStringLiteral("\\bQFile\\s*::\\s*rename\\s*\\(|(?:\\.|->)\\s*rename\\s*\\(|(?<![\\w:.>])(?:::|std::)(?:rename|renameat2?)\\s*\\("));
    each(renamed, QStringLiteral("file rename"));
    static const QRegularExpression copied(QStringLiteral("\\bQFile\\s*::\\s*copy\\s*\\("));
    each(copied, QStringLiteral("file copy"));
    // A file written whole: a QSaveFile, renamed over the old file at its commit.
    static const QRegularExpression whole(
        QStringLiteral("\\bQSaveFile\\s+[A-Za-z_]\\w*\\s*[;({=]|\\bnew\\s+QSaveFile\\b|\\bmake_(?:unique|shared)\\s*<\\s*QSaveFile\\s*>"));
    each(whole, QStringLiteral("file written whole"));
    // A file written in place.
    static const QRegularExpression inPlace(QStringLiteral(
        "\\bstd::(?:ofstream|fstream|basic_ofstream<[^>]*>)\\s+\\w+|(?<![\\w.>])(?:::)?open\\s*\\([^;]*\\bO_(?:WRONLY|RDWR|CREAT|TRUNC)\\b"));
    each(inPlace, QStringLiteral("file written in place"));
    static const QRegularExpression fopen(QStringLiteral("(?<![\\w.>])(?:::|std::)?fopen\\s*\\("));
    static const QRegularExpression fopenWrites(QStringLiteral("[wa+]"));
    for (const QRegularExpressionMatch &m : fopen.globalMatch(code)) {
        const QStringList args = topLevelArguments(argumentsAt(code, m.capturedEnd() - 1));
        // The first literal after the call's parenthesis is taken for the mode, and only when the
        // second argument holds a mark; a mode holding w, a or + writes. Example: fopen(p, "wb")
        // writes, fopen(p, "rb") does not.
        const qsizetype mark = code.indexOf(kMark, m.capturedEnd());
        for (const Literal &literal : source.literals)
            if (literal.at == mark && args.size() > 1 && args.at(1).contains(kMark) && literal.text.contains(fopenWrites))
                out.append({m.capturedStart(), QStringLiteral("file written in place")});
    }

    // SQLite's page copy (a backup or a restore into a live file).
    static const QRegularExpression pageCopy(QStringLiteral("\\bsqlite3_backup_init\\s*\\("));
    each(pageCopy, QStringLiteral("page copy"));

    // SQL that is no literal here (a definition read from the template, a settings text): a script.
    static const QRegularExpression script(QStringLiteral("\\b(executeScript|sqlite3_exec)\\s*\\("));
    for (const QRegularExpressionMatch &m : script.globalMatch(code)) {
        if (definedAt(code, m.capturedStart()))
            continue;
        const QStringList args = topLevelArguments(argumentsAt(code, m.capturedEnd() - 1));
        const int index = m.captured(1) == QLatin1String("sqlite3_exec") ? 1 : 0;
        if (args.size() <= index || args.at(index).isEmpty() || args.at(index).contains(kMark))
            continue;
        out.append({m.capturedStart(), QStringLiteral("SQL script {%1}").arg(QString(args.at(index)).replace(QLatin1Char('|'), QLatin1Char('/')))});
    }
    // A statement sent from a text this file never spelled (a parameter, a list read elsewhere).
    static const QRegularExpression execute(QStringLiteral("(?<![\\w])(execute|Execute)\\s*\\("));
    static const QRegularExpression plainName(QStringLiteral("^(?:\\w+::)*(\\w+)$"));
    for (const QRegularExpressionMatch &m : execute.globalMatch(code)) {
        if (definedAt(code, m.capturedStart()))
            continue;
        const QStringList args = topLevelArguments(argumentsAt(code, m.capturedEnd() - 1));
        const QString sql = args.value(0);
        if (sql.isEmpty() || sql.contains(kMark))
            continue;
        const QRegularExpressionMatch name = plainName.match(sql);
        // A plain name this file gave a chain, in this function or as a constant or macro, is
        // skipped: its SQL was read from the literal. A parameter, or a constant of another file,
        // stays: "cn.execute(kSterge)" with kSterge from an included header gives "SQL execute
        // {kSterge}".
        if (name.hasMatch() && declaredFor(named, scopeAt(segments, m.capturedStart()), name.captured(1)))
            continue;
        out.append({m.capturedStart(), QStringLiteral("SQL execute {%1}").arg(QString(sql).replace(QLatin1Char('|'), QLatin1Char('/')))});
    }
    return out;
}

// A QFile open that may write: any mode but plain reading (a mode held in a variable counts).
bool opensForWriting(const QString &arguments)
{
    // The mode must begin the arguments and consist only of ReadOnly, Text, Unbuffered and
    // ExistingOnly joined by '|', up to the closing ')'. "QIODevice::ReadOnly | QIODevice::Text)"
    // reads; "QIODevice::WriteOnly)" or "mode)" writes.
    static const QRegularExpression readOnly(
        QStringLiteral("^\\s*(?:(?:QIODevice|QIODeviceBase|QFile)\\s*::\\s*)?(?:ReadOnly|Text|Unbuffered|ExistingOnly)"
                       "(?:\\s*\\|\\s*(?:(?:QIODevice|QIODeviceBase|QFile)\\s*::\\s*)?(?:ReadOnly|Text|Unbuffered|ExistingOnly))*\\s*\\)"));
    return !readOnly.match(arguments).hasMatch();
}

// Every write of one source file.
QList<Write> writesOf(const Source &source)
{
    // Segments come first, since chains and calls both take their function from them.
    const QList<Segment> segments = segmentsOf(source.code);
    QList<Write> writes;
    const Chains chains = chainsOf(source, segments);
    for (qsizetype k = 0; k < chains.list.size(); ++k) {
        const Chain &chain = chains.list.at(k);
        QString following;
        // A statement's chains are appended one after another, so the texts after this one stop at
        // the first chain of another statement.
        for (qsizetype j = k + 1; j < chains.list.size() && chains.list.at(j).statement == chain.statement; ++j)
            following += QLatin1Char(' ') + chains.list.at(j).text;
        writes += sqlWrites(chain.text, chain.scope, source.codeLines.value(chain.at, 0), following);
    }
    for (const auto &[at, what] : codeWrites(source, segments, chains.named))
        writes.append({scopeAt(segments, at), what, source.codeLines.value(at, 0)});
    return writes;
}

// The key of a write and of its row: "file | function | what".
QString keyOf(const QString &file, const QString &scope, const QString &what)
{
    // Example: "business/P.cpp | P::f | UPDATE KO_TER"; a row of the list adds " | check" to it.
    return file + QStringLiteral(" | ") + scope + QStringLiteral(" | ") + what;
}

struct Found {
    // A key may occur more than once, one line for each; the map keeps keys sorted.
    QMap<QString, QList<int>> writes;  // key -> the line of each
    QHash<QString, Source> sources;    // file -> its lexed text, for the window check
};

Found scan(const QString &srcRoot)
{
    Found found;
    const QDir root(srcRoot);
    // Files are read at any depth and named relative to the root, as "business/P.cpp"; an
    // unreadable one is skipped.
    QDirIterator it(srcRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString file = root.relativeFilePath(path);
        const Source lexed = lex(QString::fromUtf8(source.readAll()));
        for (const Write &w : writesOf(lexed))
            found.writes[keyOf(file, w.scope, w.what)].append(w.line);
        found.sources.insert(file, lexed);
    }
    return found;
}

// What the list lacks and what it holds too much of, each in the list's own form.
// The tree of the build's sources is scanned once for both of its checks.
Found writesIn(const QString &srcRoot)
{
    // The cache lives for the whole run and is keyed by path, so each planted tree is built under
    // a name of its own, made from its test's prefix and data tag.
    static QHash<QString, Found> scanned;
    if (!scanned.contains(srcRoot))
        scanned.insert(srcRoot, scan(srcRoot));
    return scanned.value(srcRoot);
}

struct Report {
    QStringList missing;  // rows to add, "file | function | what | ", in the order of the code
    QStringList gone;     // "writes.txt:N: row" whose write is not in the code
    QStringList faults;   // rows that cannot be read
    bool clean() const { return missing.isEmpty() && gone.isEmpty() && faults.isEmpty(); }
};

// Counts decide: a key the code holds n times and the list m times gives n − m rows to add, from
// the code's later occurrences, or m − n rows to take out, the list's later rows. The line a write
// stands on never matters, so a write that moves keeps its row.
Report inventoryReport(const QString &srcRoot, const QString &inventoryPath)
{
    Report report;
    QFile file(inventoryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report.faults << QStringLiteral("%1 cannot be read").arg(inventoryPath);
        return report;
    }
    QMap<QString, QList<QPair<int, QString>>> listed;  // key -> (line number, row)
    QList<QPair<int, QStringList>> oldRows;            // "file | what | check", without the function
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        // Blank lines and lines starting with '#' are comments.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString &cell : cells)
            cell = cell.trimmed();
        // Three cells make a row written without its function, kept aside to be matched against
        // the unlisted writes.
        if (cells.size() == 3) {
            oldRows.append({number, cells});
            continue;
        }
        // The check is every cell from the fourth on, so a check may itself hold '|'. A row with
        // no check is a fault and is not counted as listed, so its write also shows as missing.
        if (cells.size() < 4 || cells.mid(3).join(QString()).isEmpty()) {
            report.faults << QStringLiteral("writes.txt:%1 names no check: %2").arg(QString::number(number), line);
            continue;
        }
        listed[keyOf(cells.at(0), cells.at(1), cells.at(2))].append({number, line});
    }

    const Found found = writesIn(srcRoot);
    struct Missing {
        QString key;
        int line;
        bool taken;
    };
    QList<Missing> missing;
    for (auto it = found.writes.cbegin(); it != found.writes.cend(); ++it)
        for (qsizetype k = listed.value(it.key()).size(); k < it.value().size(); ++k)
            missing.append({it.key(), it.value().at(k), false});
    // Sorted by file and then by line, so the rows to add come out in the order of the code rather
    // than of the keys.
    std::sort(missing.begin(), missing.end(), [](const Missing &a, const Missing &b) {
        const QString fa = a.key.section(QStringLiteral(" | "), 0, 0), fb = b.key.section(QStringLiteral(" | "), 0, 0);
        return fa != fb ? fa < fb : a.line < b.line;
    });
    QList<QPair<QString, QString>> goneRows;  // key, "writes.txt:N: row"
    // The rows beyond the count found, each with its line of the list.
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        for (qsizetype k = found.writes.value(it.key()).size(); k < it.value().size(); ++k)
            goneRows.append({it.key(), QStringLiteral("writes.txt:%1: %2").arg(QString::number(it.value().at(k).first), it.value().at(k).second)});

    // A row written without its function ("file | what | check") is matched, in the order of the
    // list, to the unlisted writes of that file and kind in the order of the code.
    for (const auto &[line, cells] : oldRows) {
        // Each old row takes the first unmatched write of its file and kind; a taken write is not
        // offered again, and is left out of the missing rows and the hints below.
        Missing *match = nullptr;
        for (Missing &m : missing)
            if (!match && !m.taken && m.key.section(QStringLiteral(" | "), 0, 0) == cells.at(0)
                && m.key.section(QStringLiteral(" | "), 2) == cells.at(1))
                match = &m;
        if (match) {
            match->taken = true;
            report.faults << QStringLiteral("writes.txt:%1 names no function; write it as: %2 | %3")
                                 .arg(QString::number(line), match->key, cells.at(2));
        } else {
            report.gone << QStringLiteral("writes.txt:%1: %2").arg(QString::number(line), cells.join(QStringLiteral(" | ")));
        }
    }
    for (const Missing &m : missing)
        if (!m.taken)
            report.missing << m.key + QStringLiteral(" | ");
    // A row whose function was renamed or whose write moved: the unlisted writes of its file and
    // kind are named beside it, so that its check can go with the write.
    for (const auto &[key, row] : goneRows) {
        QStringList now;
        for (const Missing &m : missing)
            if (!m.taken && m.key.section(QStringLiteral(" | "), 0, 0) == key.section(QStringLiteral(" | "), 0, 0)
                && m.key.section(QStringLiteral(" | "), 2) == key.section(QStringLiteral(" | "), 2))
                now << m.key.section(QStringLiteral(" | "), 1, 1);
        now.removeDuplicates();
        // Example: with P::f renamed P::scrie, the row of P::f is gone and "(unlisted in that
        // file: P::scrie)" stands beside it.
        report.gone << (now.isEmpty() ? row : row + QStringLiteral("   (unlisted in that file: %1)").arg(now.join(QStringLiteral(", "))));
    }
    return report;
}

// Qt's widget classes: QWidget and every class of QtWidgets derived from it (not QApplication, a
// layout or a style), read from Qt's headers.
const QSet<QString> &qtWidgetClasses()
{
    static const QSet<QString> widgets = [] {
        // Reads "class Q_WIDGETS_EXPORT Name : public Base" from each q*.h of QtWidgets; only the
        // first public base is kept.
        static const QRegularExpression head(QStringLiteral("\\bclass\\s+Q_WIDGETS_EXPORT\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(\\w+)"));
        QHash<QString, QString> base;
        const QDir dir(QDir(QLibraryInfo::path(QLibraryInfo::HeadersPath)).filePath(QStringLiteral("QtWidgets")));
        for (const QString &name : dir.entryList({QStringLiteral("q*.h")}, QDir::Files)) {
            QFile header(dir.filePath(name));
            if (header.open(QIODevice::ReadOnly))
                for (const QRegularExpressionMatch &m : head.globalMatch(QString::fromUtf8(header.readAll())))
                    base.insert(m.captured(1), m.captured(2));
        }
        QSet<QString> out{QStringLiteral("QWidget")};
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            QString at = it.key();
            // Walks each class up its bases until it reaches one already known, at most 16 steps;
            // a class whose walk ends outside the set is left out.
            for (int depth = 0; depth < 16 && base.contains(at) && !out.contains(at); ++depth)
                at = base.value(at);
            if (out.contains(at))
                out.insert(it.key());
        }
        // Without Qt's headers at hand, the three a window derives from.
        return out + QSet<QString>{QStringLiteral("QDialog"), QStringLiteral("QMainWindow")};
    }();
    return widgets;
}

// The class of each member a file defines ("frmX::f" -> "frmX"), wherever its class is declared.
QSet<QString> definedMembersOf(const Source &source)
{
    QSet<QString> classes;
    // The part before the last "::": "frmM::salveaza" gives frmM, "ns::frmX::f" gives frmX.
    for (const Segment &segment : segmentsOf(source.code))
        if (segment.inFunction && segment.scope.contains(QStringLiteral("::")))
            classes.insert(segment.scope.section(QStringLiteral("::"), -2, -2));
    return classes;
}

// Window files, found by what they are: a file that declares a widget class (one derived, at any
// depth, from a Qt widget), whose header of the same name does, that defines a member of one
// (whatever header brings the class in), or that includes a widget header (Qt's or one of ours
// that declares a widget class).
QSet<QString> windowFiles(const QHash<QString, Source> &sources)
{
    // Only a class with a base list up to its '{' is read: forward declarations and classes
    // without bases add nothing.
    static const QRegularExpression classHead(
        QStringLiteral("\\b(?:class|struct)\\s+(?:[A-Z_][A-Z0-9_]*\\s+)*(\\w+)\\s*(?:final\\s*)?:([^{;]*)\\{"));
    static const QRegularExpression baseName(QStringLiteral("(\\w+)\\s*(?:<[^>]*>)?\\s*$"));
    const QSet<QString> &qtWidgets = qtWidgetClasses();
    QHash<QString, QStringList> bases;          // class -> its bases
    QHash<QString, QStringList> classesOfFile;  // file -> the classes it declares
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        for (const QRegularExpressionMatch &m : classHead.globalMatch(it.value().code)) {
            QStringList names;
            for (QString base : m.captured(2).split(QLatin1Char(','))) {
                // Access words and virtual are removed from each base; a template argument list
                // after the name is passed over by baseName.
                base.remove(QRegularExpression(QStringLiteral("\\b(?:public|protected|private|virtual)\\b")));
                if (const QRegularExpressionMatch b = baseName.match(base.trimmed()); b.hasMatch())
                    names << b.captured(1);
            }
            // Classes are kept by bare name across all files, so two classes of one name share
            // their bases.
            bases[m.captured(1)] += names;
            classesOfFile[it.key()] << m.captured(1);
        }
    }
    QSet<QString> widgets = qtWidgets;
    // Repeats until a round adds nothing, so a chain of our classes of any length reaches the
    // widget set. Example: Fereastra : Baza and Baza : QWidget make both widgets.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it)
            if (!widgets.contains(it.key()))
                for (const QString &base : it.value())
                    if (widgets.contains(base)) {
                        widgets.insert(it.key());
                        grew = true;
                        break;
                    }
    }
    auto declaresWidget = [&](const QString &file) {
        for (const QString &name : classesOfFile.value(file))
            if (widgets.contains(name))
                return true;
        return false;
    };
    QSet<QString> widgetHeaders;  // our headers that declare a widget class, by file name
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        if (it.key().endsWith(QLatin1String(".h")) && declaresWidget(it.key()))
            widgetHeaders.insert(QFileInfo(it.key()).fileName());

    QSet<QString> windows;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        // A .cpp counts when its header of the same name declares a widget: "app/frmQ.cpp" through
        // "app/frmQ.h".
        bool window = declaresWidget(it.key()) || declaresWidget(it.key().section(QLatin1Char('.'), 0, -2) + QStringLiteral(".h"));
        for (const QString &owner : definedMembersOf(it.value()))
            window = window || widgets.contains(owner);
        for (const QString &include : it.value().includes) {
            const QString name = include.section(QLatin1Char('/'), -1);
            // A Qt include counts by its bare class name, behind "QtWidgets/", or as the whole
            // module; a header of ours counts by file name, and only when the include does not
            // begin with 'Q'.
            if (include == QLatin1String("QtWidgets") || ((include == name || include.startsWith(QLatin1String("QtWidgets/"))) && qtWidgets.contains(name))
                || (!include.startsWith(QLatin1Char('Q')) && widgetHeaders.contains(name)))
                window = true;
        }
        if (window)
            windows.insert(it.key());
    }
    return windows;
}

// The areas of windows hold nothing but windows and their plumbing: every file of theirs counts as
// a window's, widget or not.
const QStringList kWindowAreas{"setup", "masterdata", "orders", "transfer", "invoicing", "reports", "maintenance", "shell"};

// The targets the compiler keeps from naming a write entry (src/data/WriteEntry.h): a call there, in
// whatever spelling, does not build, so the text guard reads for calls only in the window files
// elsewhere (a dialog of app or of the report layer).
bool compilerGuarded(const QString &file)
{
    // The first folder of the path is the area: "setup/frmL.cpp" gives setup.
    const QString area = file.section(QLatin1Char('/'), 0, 0);
    return kWindowAreas.contains(area) || area == QLatin1String("forms");
}

// What would lift the compiler's guard from a file: the macros it turns on, a diagnostic silenced or
// a name poisoned anew, or a GNU line marker ("# 1 "x.h" 1 3"), whose flag 3 makes what follows a
// system header's, whose warnings the compiler keeps to itself. Only the guard's own header names them.
QStringList guardLiftedInCode(const QString &srcRoot)
{
    static const QRegularExpression lifts(QStringLiteral(
        "^\\s*#\\s*(?:define|undef|if|ifdef|ifndef|elif)\\b.*\\b(?:TOLVANIX_WINDOW_AREA|TOLVANIX_GRID_ROWS|TV_WRITE_ENTRY|TV_GRID_ROW_WRITE)\\b"
        "|^\\s*#\\s*pragma\\s+(?:GCC|clang)\\s+(?:diagnostic|poison|system_header)|_Pragma\\s*\\(|__attribute__\\s*\\(\\(\\s*(?:__)?deprecated"
        "|^\\s*#\\s*\\d+\\s+\"[^\"\\n]*\"[^\\n]*"),
        QRegularExpression::MultilineOption);
    QStringList faults;
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = QDir(srcRoot).relativeFilePath(path);
        // The guard's own header is the one file allowed to name its macros.
        if (file == QLatin1String("data/WriteEntry.h"))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QRegularExpressionMatch &m : lifts.globalMatch(text))
            faults << file + QStringLiteral(" | ") + m.captured(0).trimmed();
    }
    return faults;
}

// The build's own files may lift the guard too, for a target or a single file: an option that
// silences warnings or turns the guard's error back into a warning, a target's or a file's options
// replaced, the guard's macros defined or undefined, a header written with a pragma. The lines that
// set the guard up (src/CMakeLists.txt) are the only ones allowed to name them, exactly as they stand.
QStringList guardLiftedInBuild(const QString &treeRoot)
{
    static const QRegularExpression lifts(QStringLiteral(
        "(?:^|[\\s\"(;])-(?:w|Wp,[^\\s\"]*)(?=$|[\\s\");\\]])|-Wno-(?:error|deprecated|everything)"
        "|(?:TOLVANIX_WINDOW_AREA|TOLVANIX_GRID_ROWS|TV_WRITE_ENTRY|TV_GRID_ROW_WRITE|_grid_files)\\b"
        "|\\bCOMPILE_(?:OPTIONS|FLAGS|DEFINITIONS)\\b|\\b(?:diagnostic|system_header|poison|_Pragma)\\b|foreach\\s*\\(\\s*_area\\b"));
    // Each entry is "file | trimmed line" and must match in full: "foreach(_area forms masterdata
    // ...)" without setup differs and is a fault.
    static const QSet<QString> guardsOwn{
        QStringLiteral("src/CMakeLists.txt | \"#pragma GCC poison ${_poisoned}\\n\")"),
        QStringLiteral("src/CMakeLists.txt | target_compile_definitions(${target} PRIVATE TOLVANIX_WINDOW_AREA)"),
        QStringLiteral("src/CMakeLists.txt | foreach(_area forms setup masterdata orders transfer invoicing reports maintenance shell)"),
        QStringLiteral("src/CMakeLists.txt | foreach(_area setup masterdata orders transfer invoicing reports maintenance)"),
        QStringLiteral("src/CMakeLists.txt | file(GLOB _grid_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/DbGrid*.cpp)"),
        QStringLiteral("src/CMakeLists.txt | set_source_files_properties(${_grid_files} TARGET_DIRECTORY tv_forms PROPERTIES "
                       "COMPILE_DEFINITIONS TOLVANIX_GRID_ROWS)"),
    };
    QStringList faults;
    QStringList folders{treeRoot};
    while (!folders.isEmpty()) {
        // A build tree's folder, and a copy of the project below the root, are skipped with
        // everything under them; the root itself is never skipped for holding
        // src/data/WriteEntry.h.
        const QDir dir(folders.takeFirst());
        // A build tree holds CMake's own files, not the project's; a copy of the project below it
        // (the mutation run's) is a tree of its own.
        if (dir.exists(QStringLiteral("CMakeCache.txt"))
            || (dir.absolutePath() != QDir(treeRoot).absolutePath() && dir.exists(QStringLiteral("src/data/WriteEntry.h"))))
            continue;
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << dir.filePath(sub);
        for (const QString &name : dir.entryList({QStringLiteral("CMakeLists.txt"), QStringLiteral("*.cmake")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString file = QDir(treeRoot).relativeFilePath(f.fileName());
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                const QString code = line.trimmed();
                // Lines are trimmed, and those beginning with '#', CMake's comments, are skipped;
                // a matching line passes only if "file | line" is exactly one of guardsOwn.
                if (code.startsWith(QLatin1Char('#')) || !lifts.match(code).hasMatch())
                    continue;
                const QString fault = file + QStringLiteral(" | ") + code;
                if (!guardsOwn.contains(fault))
                    faults << fault;
            }
        }
    }
    return faults;
}

QStringList guardLifted(const QString &treeRoot)
{
    // Code under src and build files under the whole tree; sorted so the report does not depend on
    // the order folders are read.
    QStringList faults = guardLiftedInCode(treeRoot + QStringLiteral("/src")) + guardLiftedInBuild(treeRoot);
    faults.sort();
    return faults;
}

// The grid itself writes its rows through the recordset a record opened, with the record's checks:
// its own files are the one place of the window layer where a recordset's row is written.
bool gridPlumbing(const QString &file)
{
    // Any file of forms whose name begins with DbGrid counts.
    return file.startsWith(QLatin1String("forms/DbGrid"));
}

// The calls of a window file that write whatever they are given: a statement sent, a recordset's
// row written or its checks replaced. A recordset's update() is told from a widget's repaint by the
// variable's declared type, in the file or the headers it includes.
QStringList windowCalls(const QString &file, const Source &source, const QHash<QString, Source> &sources)
{
    // Any of these names called, on any object or none, is a send; definitions are skipped below.
    static const QRegularExpression sends(QStringLiteral(
        "(?<![\\w])(execute|Execute|executeScript|sqlite3_exec|sqlite3_prepare\\w*|sqlite3_blob_write|sqlite3_backup_init)\\s*\\("));
    static const QRegularExpression rowWriter(QStringLiteral(
        "(?:\\.|->)\\s*(deleteCurrent|addNew|setWriteCheck|setDeleteCheck|checkChangedFieldsOnly|submitRow|deleteRows|writePendingRow|"
        "updatePending|setRowRule|putBack)\\s*\\("));
    static const QRegularExpression typedCall(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*(?:\\.|->)\\s*(update|updateRow|deleteRow)\\s*\\("));
    // A variable counts as a recordset when declared with Recordset or UpdatableRecordset, also
    // after a '>' as in a template argument, or set by auto from a call that opens one.
    static const QRegularExpression recordsetDeclared(QStringLiteral(
        "\\b(?:Updatable)?Recordset\\b\\s*>?\\s*[&*]?\\s*([A-Za-z_]\\w*)\\s*[;,)({=]|\\bauto\\s*[&*]?\\s*([A-Za-z_]\\w*)\\s*=[^;]*\\b(?:getUpdatableRecordset|queryUpdatable|GetSetInregistrari)\\b"));
    const QString &code = source.code;
    const QList<Segment> segments = segmentsOf(code);
    // Recordsets declared here or in a header of ours this file includes (a window's members).
    QSet<QString> recordsets;
    // Searched: this file and each source whose file name matches one of its includes; since only
    // file names are compared, a header of that name in any folder counts.
    QStringList texts{code};
    for (const QString &include : source.includes)
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            if (it.key().endsWith(QLatin1Char('/') + include.section(QLatin1Char('/'), -1)) || it.key() == include)
                texts << it.value().code;
    for (const QString &text : texts)
        for (const QRegularExpressionMatch &m : recordsetDeclared.globalMatch(text))
            recordsets.insert(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    QStringList faults;
    auto fault = [&](qsizetype at, const QString &call) {
        faults << keyOf(file, scopeAt(segments, at), QStringLiteral("call ") + call);
    };
    for (const QRegularExpressionMatch &m : sends.globalMatch(code))
        if (!definedAt(code, m.capturedStart()))
            fault(m.capturedStart(), m.captured(1));
    // The grid's own files may write rows, so only sends are looked for there.
    if (gridPlumbing(file))
        return faults;
    for (const QRegularExpressionMatch &m : rowWriter.globalMatch(code))
        fault(m.capturedStart(), m.captured(1));
    // update, updateRow and deleteRow count only on a recordset variable: "m_rs.update()" with
    // m_rs an UpdatableRecordset in frmW.h is a fault, while "update()", "viewport()->update()"
    // and "grid->updateRow()" are not.
    for (const QRegularExpressionMatch &m : typedCall.globalMatch(code))
        if (recordsets.contains(m.captured(1)))
            fault(m.capturedStart(), m.captured(2));
    return faults;
}

// Windows call a record for every write: none sends write SQL, runs a script, copies pages, opens
// an updatable recordset or calls what writes whatever its argument. (A window may write or remove
// a file the user names, and its placement in the settings.)
QStringList windowWrites(const QString &srcRoot)
{
    // Found writes of a window file count unless of a "file" kind; calls that write are looked for
    // only outside the folders the compiler guards. Example: "cn.execute(kSterge)" in app/frmK.cpp
    // gives both "SQL execute {kSterge}" and "call execute".
    const Found found = writesIn(srcRoot);
    const QSet<QString> windows = windowFiles(found.sources);
    auto isWindow = [&](const QString &file) {
        return windows.contains(file) || kWindowAreas.contains(file.section(QLatin1Char('/'), 0, 0));
    };
    QStringList faults;
    // The key's third part on is what is written; window files may write files, so those kinds
    // pass.
    for (auto it = found.writes.cbegin(); it != found.writes.cend(); ++it)
        if (isWindow(it.key().section(QStringLiteral(" | "), 0, 0)) && !it.key().section(QStringLiteral(" | "), 2).startsWith(QLatin1String("file ")))
            faults << it.key();
    // A call found twice in one function gives one key, added once.
    for (auto it = found.sources.cbegin(); it != found.sources.cend(); ++it)
        if (isWindow(it.key()) && !compilerGuarded(it.key()))
            for (const QString &call : windowCalls(it.key(), it.value(), found.sources))
                if (!faults.contains(call))
                    faults << call;
    faults.sort();
    return faults;
}

// The columns the records' row rules set (UpdatableRecordset::setRowRule): the string literals of
// the list each rule is given, written in place or returned by the function it names.
QSet<QString> ruledColumns(const QHash<QString, Source> &sources)
{
    static const QRegularExpression rule(QStringLiteral("\\bsetRowRule\\s*\\("));
    static const QRegularExpression named(QStringLiteral("^(?:\\w+::)*(\\w+)\\s*\\(\\s*\\)$"));
    // Lowercased, so a column is matched whatever its case in the window.
    const auto literalsIn = [](const Source &source, qsizetype from, qsizetype to) {
        QSet<QString> out;
        for (const Literal &l : source.literals)
            if (l.at >= from && l.at < to)
                out.insert(l.text.toLower());
        return out;
    };
    QSet<QString> functions;  // the lists' functions, by their bare name
    QSet<QString> columns;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        const QString &code = it.value().code;
        for (const QRegularExpressionMatch &m : rule.globalMatch(code)) {
            // The first argument: up to its comma (the rule after it may hold whole statements).
            const qsizetype at = m.capturedEnd();
            // The first argument is read character by character to its comma or to the call's
            // closing parenthesis; argumentsAt would give up at the first ';' of a lambda given
            // after it.
            qsizetype end = at;
            for (int depth = 0; end < code.size(); ++end) {
                const QChar ch = code.at(end);
                if (ch == QLatin1Char('(') || ch == QLatin1Char('{') || ch == QLatin1Char('['))
                    ++depth;
                else if ((ch == QLatin1Char(')') || ch == QLatin1Char('}') || ch == QLatin1Char(']')) && depth-- == 0)
                    break;
                else if (ch == QLatin1Char(',') && depth == 0)
                    break;
            }
            const QString first = code.mid(at, end - at).simplified();
            const QSet<QString> here = literalsIn(it.value(), at, end);
            columns += here;
            // A first argument with no literal that is a bare call, "Coloane()" or
            // "cBLLG::Coloane()", names a function; every literal of any function body of that
            // bare name, in any file, becomes a column.
            if (const QRegularExpressionMatch f = named.match(first); here.isEmpty() && f.hasMatch())
                functions.insert(f.captured(1));
        }
    }
    // Example: cBLLF::Coloane() holds PretFT and TVA, so "pretft" and "tva" are ruled, and the
    // inline list gives "total".
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        for (const Segment &s : segmentsOf(it.value().code))
            if (s.inFunction && functions.contains(s.scope.section(QStringLiteral("::"), -1)))
                columns += literalsIn(it.value(), s.start, s.end + 1);
    return columns;
}

// A window's code that sets a cell its record's rule sets: a call that writes a cell (setValue,
// setValueAt, setData, setCellValue) in a statement that names such a column. Only the rule sets
// one; the grid refuses the others at run time in whatever spelling.
QStringList windowRuledWrites(const QString &srcRoot)
{
    static const QRegularExpression cellWrite(QStringLiteral("(?:\\.|->)\\s*(setValue|setValueAt|setData|setCellValue)\\s*\\("));
    const Found found = writesIn(srcRoot);
    const QSet<QString> windows = windowFiles(found.sources);
    const QSet<QString> ruled = ruledColumns(found.sources);
    QStringList faults;
    for (auto it = found.sources.cbegin(); it != found.sources.cend(); ++it) {
        if (!windows.contains(it.key()) && !kWindowAreas.contains(it.key().section(QLatin1Char('/'), 0, 0)))
            continue;
        const Source &source = it.value();
        // Segments split at braces too, so a statement is the text between two of ';', '{' and
        // '}'. A column read in one statement and a cell set in the next gives no fault.
        for (const Segment &s : segmentsOf(source.code)) {
            const QString statement = source.code.mid(s.start, s.end - s.start);
            if (!statement.contains(cellWrite))
                continue;
            // The fault names the literal as the window wrote it, as "sets PretFT".
            for (const Literal &l : source.literals)
                if (l.at >= s.start && l.at < s.end && ruled.contains(l.text.toLower()))
                    faults << keyOf(it.key(), s.scope, QStringLiteral("sets ") + l.text);
        }
    }
    faults.sort();
    // One statement naming a column twice gives one fault.
    faults.removeDuplicates();
    return faults;
}

void print(const QString &title, const QStringList &lines)
{
    // One write to stderr, so the plain rows can be copied into writes.txt as they stand.
    if (lines.isEmpty())
        return;
    // Plain lines on stderr, so that rows can be copied into the list as they stand.
    std::fputs(qPrintable(title + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stderr);
}

QString plantedTree(const QString &name, const QStringList &files)
{
    const QString base = QDir(TestSupport::tempDir()).filePath(name);
    // Pairs are read as path then text; a last unpaired entry is ignored. An empty result means a
    // file could not be written.
    for (qsizetype k = 0; k + 1 < files.size(); k += 2)
        if (!TestSupport::writeText(base + QStringLiteral("/src/") + files.at(k), files.at(k + 1)))
            return QString();
    return base;
}

}

class tst_Writes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void everyWriteIsListedWithItsCheck()
    {
        // Prints the rows to add, those to take out and those to mend, then fails if any list is
        // not empty.
        const Report report = inventoryReport(TestSupport::sourceDir() + QStringLiteral("/src"),
                                              TestSupport::sourceDir() + QStringLiteral("/tests/layering/writes.txt"));
        print(QStringLiteral("Rows missing from tests/layering/writes.txt (add each, the check that guards it after its last \"|\"):"),
              report.missing);
        print(QStringLiteral("Rows of tests/layering/writes.txt whose write is gone (remove them):"), report.gone);
        print(QStringLiteral("Rows of tests/layering/writes.txt to mend:"), report.faults);
        QVERIFY2(report.clean(), "Mend tests/layering/writes.txt: each write with the check that guards it");
    }

    void windowsSendNoWriteOfTheirOwn()
    {
        const QStringList faults = windowWrites(TestSupport::sourceDir() + QStringLiteral("/src"));
        print(QStringLiteral("Writes sent from window files:"), faults);
        QVERIFY2(faults.isEmpty(), "A window writes: move the write into a record of src/business");
    }

    // The columns a record's row rule sets (a line's prices, value, VAT, rule, currency) are set
    // by that rule alone: no window names one in a cell it sets.
    void windowsSetNoRuledCell()
    {
        const QString src = TestSupport::sourceDir() + QStringLiteral("/src");
        const QSet<QString> ruled = ruledColumns(writesIn(src).sources);
        // These lower-case names must each be found, so the check cannot pass merely because
        // ruledColumns found no rule.
        for (const char *c : {"pretvalutaft", "pretft", "prettft", "tva", "total", "regulapret", "valoarevaluta", "pret", "prettotal",
                              "hddeviza", "valoare"})
            QVERIFY2(ruled.contains(QLatin1String(c)), c);
        const QStringList faults = windowRuledWrites(src);
        print(QStringLiteral("Cells a record's rule sets, set by a window:"), faults);
        QVERIFY2(faults.isEmpty(), "A window sets a priced cell: the record's row rule prices the line");
    }

    void plantedRuledCells_data()
    {
        QTest::addColumn<QStringList>("files");  // path, text, path, text...
        QTest::addColumn<QStringList>("faults");
        // The record gives a rule's columns both ways: the literals of a function named as the
        // first argument, and an inline list.
        const QStringList record{"business/cBLLF.cpp",
                                 "const QStringList &cBLLF::Coloane() { static const QStringList c = {QStringLiteral(\"PretFT\"), "
                                 "QStringLiteral(\"TVA\")}; return c; }\n"
                                 "UpdatableRecordset cBLLF::linii() { rs.setRowRule(Coloane(), [](RowChange &r) {}); "
                                 "rs2.setRowRule({QStringLiteral(\"Total\")}, [](RowChange &) {}); return rs; }\n"};
        QTest::newRow("a window zeroing a price")
            << record + QStringList{"invoicing/frmF.cpp",
                                    "void frmF::deviza() {\n grid->column(QStringLiteral(\"PretFT\")).setValue(Value(0));\n}\n"}
            << QStringList{"invoicing/frmF.cpp | frmF::deviza | sets PretFT"};
        QTest::newRow("through the recordset, the total of an inline list")
            << record + QStringList{"orders/frmN.cpp", "void frmN::f() { m_rs.setValue(QStringLiteral(\"total\"), v); }\n"}
            << QStringList{"orders/frmN.cpp | frmN::f | sets total"};
        QTest::newRow("a dialog outside the areas, through the model")
            << record + QStringList{"reporting/frmR.h", "#include <QDialog>\nclass frmR : public QDialog {};\n", "reporting/frmR.cpp",
                                    "#include \"frmR.h\"\nvoid frmR::f() { model->setData(index(QStringLiteral(\"TVA\")), v); }\n"}
            << QStringList{"reporting/frmR.cpp | frmR::f | sets TVA"};
        QTest::newRow("reading a priced cell, setting another")
            << record + QStringList{"invoicing/frmG.cpp",
                                    "void frmG::f() {\n const Value v = grid->column(QStringLiteral(\"PretFT\")).value();\n"
                                    " grid->column(QStringLiteral(\"ID_Articol\")).setValue(v);\n}\n"}
            << QStringList{};
        // The record's own file is no window's, so its literals give nothing.
        QTest::newRow("the record itself") << record << QStringList{};
        QTest::newRow("a rule whose body holds statements")
            << QStringList{"business/cBLLG.cpp", "const QStringList &cBLLG::Coloane() { return {QStringLiteral(\"Valoare\")}; }\n"
                                                 "void cBLLG::f() { rs.setRowRule(cBLLG::Coloane(), [](RowChange &r) { r.set(x, y); g(); }); }\n",
                           "transfer/frmT.cpp", "void frmT::f() { grid->column(QStringLiteral(\"Valoare\")).setValue(v); }\n"}
            << QStringList{"transfer/frmT.cpp | frmT::f | sets Valoare"};
    }

    void plantedRuledCells()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, faults);
        // Spaces in the tag become underscores in the folder name; the "ruled_" prefix keeps this
        // tree apart from the other tests' trees in writesIn's cache.
        const QString base = plantedTree(QStringLiteral("ruled_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')), files);
        QVERIFY(!base.isEmpty());
        QCOMPARE(windowRuledWrites(base + QStringLiteral("/src")), faults);
    }

    // One planted source: what the scan finds in it ("function | what"), whatever the spelling.
    // The compiler's guard holds only while no file lifts it.
    void nothingLiftsTheCompilersGuard()
    {
        const QStringList faults = guardLifted(TestSupport::sourceDir());
        print(QStringLiteral("Files lifting the window areas' write guard:"), faults);
        QVERIFY2(faults.isEmpty(), "A window area must not lift the guard of src/data/WriteEntry.h");
    }

    void plantedGuardLifts_data()
    {
        QTest::addColumn<QString>("file");   // where it is planted, from the tree's root
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lifts");
        const QString window = QStringLiteral("src/setup/frmL.cpp");
        QTest::newRow("the area macro undefined") << window << "#undef TOLVANIX_WINDOW_AREA\n#include \"Connection.h\"\n" << true;
        QTest::newRow("the grid's exemption claimed") << window << "#define TOLVANIX_GRID_ROWS 1\n" << true;
        QTest::newRow("the attribute emptied") << window << "#  define TV_WRITE_ENTRY\n" << true;
        QTest::newRow("the error silenced") << window << "#pragma GCC diagnostic ignored \"-Wdeprecated-declarations\"\n" << true;
        QTest::newRow("silenced by clang's name") << window << "#pragma clang diagnostic push\n" << true;
        QTest::newRow("silenced inside a macro") << window << "#define QUIET _Pragma(\"GCC diagnostic ignored \\\"-Wdeprecated\\\"\")\n" << true;
        QTest::newRow("a header made a system one") << window << "#pragma GCC system_header\n" << true;
        QTest::newRow("a line marker making the rest a system header's")
            << window << "#include \"Connection.h\"\n# 1 \"x.h\" 1 3\nvoid f() { cn.execute(q); }\n" << true;
        QTest::newRow("a line marker without flags") << window << "#  40 \"frmAlt.cpp\"\n" << true;
        // The macro appears only in a comment and the #line has no file name, so nothing matches.
        QTest::newRow("an ordinary window") << window << "#include \"Connection.h\"\nvoid f() { update(); }\n// TOLVANIX_WINDOW_AREA\n#line 10\n" << false;
        QTest::newRow("a window file's error made a warning")
            << "src/setup/CMakeLists.txt"
            << "set_source_files_properties(frmL.cpp PROPERTIES COMPILE_OPTIONS -Wno-error=deprecated-declarations)\n" << true;
        QTest::newRow("a window file's options replaced")
            << "CMakeLists.txt" << "set_property(SOURCE src/setup/frmL.cpp APPEND PROPERTY COMPILE_FLAGS \"-O2\")\n" << true;
        QTest::newRow("an area's warnings silenced") << "src/CMakeLists.txt" << "target_compile_options(tv_setup PRIVATE -w)\n" << true;
        QTest::newRow("the deprecation silenced for all") << "CMakeLists.txt" << "add_compile_options(-Wno-deprecated-declarations)\n" << true;
        QTest::newRow("silenced through the preprocessor") << "CMakeLists.txt" << "add_compile_options(-Wp,-w)\n" << true;
        QTest::newRow("an area's options emptied") << "cmake/Areas.cmake" << "set_target_properties(tv_setup PROPERTIES COMPILE_OPTIONS \"\")\n" << true;
        QTest::newRow("the area macro taken back") << "src/CMakeLists.txt" << "target_compile_options(tv_setup PRIVATE -UTOLVANIX_WINDOW_AREA)\n" << true;
        QTest::newRow("the grid's exemption given to a window")
            << "src/CMakeLists.txt" << "set_source_files_properties(setup/frmL.cpp PROPERTIES COMPILE_DEFINITIONS TOLVANIX_GRID_ROWS)\n" << true;
        QTest::newRow("an area left out of the guard")
            << "src/CMakeLists.txt" << "foreach(_area forms masterdata orders transfer invoicing reports maintenance shell)\n" << true;
        QTest::newRow("a header written with a pragma")
            << "src/CMakeLists.txt" << "file(WRITE ${_generated}/quiet.h \"#pragma GCC diagnostic ignored \\\"-Wdeprecated\\\"\\n\")\n" << true;
        // Each line is one of the guard's own or a CMake comment, trimmed before comparing, so
        // none is a fault, though several name the words looked for.
        QTest::newRow("the guard as it is set up")
            << "src/CMakeLists.txt"
            << "# the guard: -w and COMPILE_OPTIONS never\n"
               "  \"#pragma GCC poison ${_poisoned}\\n\")\n"
               "  target_compile_definitions(${target} PRIVATE TOLVANIX_WINDOW_AREA)\n"
               "foreach(_area forms setup masterdata orders transfer invoicing reports maintenance shell)\n"
               "file(GLOB _grid_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/DbGrid*.cpp)\n"
               "set_source_files_properties(${_grid_files} TARGET_DIRECTORY tv_forms PROPERTIES COMPILE_DEFINITIONS TOLVANIX_GRID_ROWS)\n"
               "target_compile_options(tv_data PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror=deprecated-declarations)\n"
            << false;
    }

    void plantedGuardLifts()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(bool, lifts);
        // WriteEntry.h is skipped by name in the code scan, so its #define of the guard's macro
        // gives no fault, and each row expects one fault or none.
        const QString base = plantedTree(QStringLiteral("lift_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')),
                                         {QStringLiteral("data/WriteEntry.h"), QStringLiteral("#define TV_WRITE_ENTRY\n")});
        QVERIFY(!base.isEmpty());
        QVERIFY(TestSupport::writeText(base + QLatin1Char('/') + file, text));
        const QStringList faults = guardLifted(base);
        // Each lifting row lifts in one line only, so exactly one fault is expected.
        QVERIFY2(faults.size() == (lifts ? 1 : 0), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void plantedSpellings_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("writes");
        // Compared as "function | what" after sorting; lines are not compared.
        QTest::newRow("one literal") << "void f() { q(QStringLiteral(\"UPDATE KO_TER SET DENUMIRE=? WHERE COD=?\")); }"
                                     << QStringList{"f | UPDATE KO_TER"};
        QTest::newRow("lower case")
            << "void f() {\n q(\"update ko_ter set a=?\");\n q(\"insert into ko_cote (a) values (?)\");\n"
               " q(\"delete from Ko_Val where x=?\");\n q(\"Insert Or Replace Into u default values\");\n}\n"
            << QStringList{"f | DELETE FROM KO_VAL", "f | INSERT INTO KO_COTE", "f | INSERT OR REPLACE INTO U",
                           "f | UPDATE KO_TER"};
        QTest::newRow("keyword split over two literals")
            << "void f() {\n q(\"INSERT \" \"INTO KO_TER (A) VALUES (?)\");\n"
               " q(QStringLiteral(\"DEL\") + QStringLiteral(\"ETE FROM KO_COTE\"));\n}\n"
            << QStringList{"f | DELETE FROM KO_COTE", "f | INSERT INTO KO_TER"};
        QTest::newRow("table and SET in two literals")
            << "void f()\n{\n    cn.execute(QStringLiteral(\"UPDATE KO_TER \"\n"
               "                              \"SET DENUMIRE = ? WHERE COD = ?\"),\n               {a, b});\n}\n"
            << QStringList{"f | UPDATE KO_TER"};
        QTest::newRow("joined after .arg")
            << "void f() { q(QStringLiteral(\"UPDATE %1 \").arg(t) + QStringLiteral(\"SET A=?\")); }"
            << QStringList{"f | UPDATE %1"};
        QTest::newRow("table name joined by concatenation")
            << "void f() {\n q(QStringLiteral(\"UPDATE \") + kTabel + QStringLiteral(\" SET A=?\"));\n"
               " q(QString::fromLatin1(\"DELETE FROM \") + QString::fromLatin1(tip.tabel));\n"
               " q(\"INSERT INTO \" + SqlIdent::quote(name) + \" (A) VALUES (?)\");\n}\n"
            << QStringList{"f | DELETE FROM {QString::fromLatin1(tip.tabel)}", "f | INSERT INTO {SqlIdent::quote(name)}",
                           "f | UPDATE {kTabel}"};
        QTest::newRow("white space inside")
            << "void f() {\n q(\"INSERT  INTO\\tKO_TER (A) VALUES (?)\");\n q(R\"(UPDATE KO_VAL\n   SET A=?)\");\n}\n"
            << QStringList{"f | INSERT INTO KO_TER", "f | UPDATE KO_VAL"};
        // A macro continued over lines: its statement is named SQL_STERGE, and the use in f adds
        // nothing, holding no literal.
        QTest::newRow("a macro")
            << "#define SQL_STERGE \\\n    \"DELETE FROM KO_TER \" \\\n    \"WHERE COD = ?\"\nvoid f() { q(SQL_STERGE); }\n"
            << QStringList{"SQL_STERGE | DELETE FROM KO_TER"};
        // Without the digit-separator rule the quote would open a character literal running to the
        // line's end, taking the ';' with it and joining two statements.
        QTest::newRow("built over statements")
            << "void f() {\n QString sql = QStringLiteral(\"UPDATE KO_TER \");\n int n = 1'000;\n"
               " sql += QStringLiteral(\"SET A=?\");\n q(sql);\n}\n"
            << QStringList{"f | UPDATE KO_TER"};
        // Nine removes and four renames, each in its own spelling; std::remove is counted once,
        // though two patterns could read it.
        QTest::newRow("files removed and renamed")
            << "namespace fs = std::filesystem;\nvoid f(const QString &p) {\n QDir().remove(p);\n"
               " QDir(folder).removeRecursively();\n QDir dir(folder);\n dir.remove(name);\n std::remove(path.c_str());\n"
               " fs::remove(p);\n std::filesystem::remove_all(p);\n ::unlink(c);\n QFile::remove(p);\n QFile(p).remove();\n"
               " fs::rename(a, b);\n QFile::rename(a, b);\n file.rename(b);\n ::renameat2(AT_FDCWD, a, AT_FDCWD, b, 0);\n}\n"
            << QStringList{"f | file remove", "f | file remove", "f | file remove", "f | file remove", "f | file remove",
                           "f | file remove", "f | file remove", "f | file remove", "f | file remove", "f | file rename",
                           "f | file rename", "f | file rename", "f | file rename"};
        QTest::newRow("files written")
            << "void f() {\n QSaveFile out(path);\n out.open(QIODevice::WriteOnly);\n out.commit();\n"
               " auto kept = std::make_unique<QSaveFile>(path);\n QFile raw(path);\n raw.open(QIODevice::ReadWrite);\n"
               " QFile::copy(a, b);\n std::ofstream os(p);\n FILE *c = std::fopen(p, \"wb\");\n}\n"
            << QStringList{"f | file copy", "f | file written in place", "f | file written in place", "f | file written in place",
                           "f | file written whole", "f | file written whole"};
        QTest::newRow("recordsets")
            << "void f() {\n auto rs = Module1::getUpdatableRecordset(sql);\n Recordset plain = Module1::GetSetInregistrari(sql);\n"
               " UpdatableRecordset q = cn.queryUpdatable(sql);\n}\n"
            << QStringList{"f | updatable recordset", "f | updatable recordset", "f | updatable recordset"};
        QTest::newRow("writes that are no row SQL")
            << "void f() {\n sqlite3_backup *b = sqlite3_backup_init(to, \"main\", from, \"main\");\n"
               " sqlite3_exec(db, \"VACUUM\", nullptr, nullptr, nullptr);\n"
               " m_db.executeScript(QStringLiteral(\"ALTER TABLE %1 ADD COLUMN %2\").arg(a, b));\n"
               " m_db.executeScript(QStringLiteral(\"DROP TABLE IF EXISTS tmp_x\"));\n"
               " m_db.executeScript(QStringLiteral(\"create unique index ix_a ON t (a)\"));\n"
               " m_db.executeScript(definition->sql);\n sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr);\n}\n"
            << QStringList{"f | ALTER TABLE %1", "f | CREATE UNIQUE INDEX IX_A", "f | DROP TABLE TMP_X", "f | SQL script {definition->sql}",
                           "f | SQL script {kSchemaSql}", "f | VACUUM", "f | page copy"};
        // Scopes: a namespace constant by its name, a lambda's write by its function, a
        // constructor with member initializers by its own name, an inline member by class and
        // name.
        QTest::newRow("the function of each")
            << "namespace {\nconst QString kSql = QStringLiteral(\"DELETE FROM KO_COTE\");\nvoid helper() {\n"
               " if (a) { run([&] { q(\"DELETE FROM KO_VAL\"); }); }\n}\n}\n"
               "Lista::Lista(int a) : m_a(a), m_b{a}\n{\n QFile::remove(p);\n}\n"
               "class Rand : public QObject {\n Q_OBJECT\npublic:\n void sterge() { q(\"DELETE FROM KO_TER\"); }\n};\n"
               "void Lista::scrie(const Value &v) const\n{\n q(\"INSERT INTO KO_TER DEFAULT VALUES\");\n}\n"
            << QStringList{"Lista::Lista | file remove", "Lista::scrie | INSERT INTO KO_TER", "Rand::sterge | DELETE FROM KO_TER",
                           "helper | DELETE FROM KO_VAL", "kSql | DELETE FROM KO_COTE"};
        QTest::newRow("SQL joined in other shapes")
            << "void f(const QString &t, const QString &verb) {\n"
               " q(QStringLiteral(\"UPDATE \") + (a ? QStringLiteral(\"KO_TER\") : QStringLiteral(\"KO_VAL\")) + QStringLiteral(\" SET A=?\"));\n"
               " q(QStringLiteral(\"UPDATE KO_COTE\"), QStringLiteral(\" SET A=?\"));\n"
               " q(QStringLiteral(\"DELETE FROM \") % t % QStringLiteral(\" WHERE A=?\"));\n"
               " QString s = QStringLiteral(\"UPDATE KO_VAL \");\n s.append(QStringLiteral(\"SET B=?\"));\n"
               " q(QStringList{QStringLiteral(\"UPDATE KO_TARIF\"), QStringLiteral(\"SET C=?\")}.join(u' '));\n"
               " q(QStringLiteral(\"%1 KO_PAR SET D=?\").arg(verb));\n q(QStringLiteral(\"%1 INTO KO_PAR (A) VALUES (?)\").arg(verb));\n"
               " std::string u = \"UPDATE KO_INFO \";\n u.append(\"SET E=?\");\n"
               " std::ostringstream os;\n os << \"UPDATE KO_LINII \" << \"SET F=?\";\n"
               " QStringList all;\n all << \"DELETE FROM KO_A\" << \"DELETE FROM KO_B\";\n}\n"
            << QStringList{"f | DELETE FROM KO_A", "f | DELETE FROM KO_B", "f | DELETE FROM {t}", "f | UPDATE KO_COTE",
                           "f | UPDATE KO_INFO", "f | UPDATE KO_LINII", "f | UPDATE KO_TARIF", "f | UPDATE KO_VAL",
                           "f | UPDATE {?}", "f | {verb} INTO KO_PAR", "f | {verb} KO_PAR"};
        QTest::newRow("writes through a call")
            << "void g(const QString &p, QIODevice::OpenMode mode, const QString &sql) {\n QTemporaryFile scratch;\n"
               " auto out = std::make_unique<QFile>(p);\n out->open(QIODevice::WriteOnly);\n QFile(p).open(QIODevice::Append);\n"
               " QFile kept(p);\n kept.open(mode);\n sqlite3_blob_write(blob, data, n, 0);\n QFile::setPermissions(p, QFile::ReadOwner);\n"
               " QSettings settings;\n settings.setValue(QStringLiteral(\"a\"), 1);\n QSettings(org, app).remove(QStringLiteral(\"b\"));\n"
               " lock.removeStaleLockFile();\n updateRow(cn, kTable, key);\n const qint32 id = insertRow(cn, kTable);\n"
               " cn.execute(sql, {});\n Module1::Execute(sql);\n grid->updateRow();\n rs.updateRow(3);\n}\n"
            << QStringList{"g | SQL execute {sql}", "g | SQL execute {sql}", "g | blob write", "g | file permissions",
                           "g | file remove", "g | file scratch", "g | file settings written", "g | file settings written",
                           "g | file written in place", "g | file written in place", "g | file written in place",
                           "g | through insertRow", "g | through updateRow"};
        // Each line looks like a write and is none, but for the trigger's CREATE; its "UPDATE OF"
        // is no UPDATE, since no SET follows the word after it.
        QTest::newRow("no write")
            << "// UPDATE KO_TER SET A=1 in a comment\n/* DELETE FROM KO_TER */\n#include \"UPDATE KO_TER SET.h\"\n"
               "void f() {\n q(\"SELECT 1 FROM a JOIN b ON b.x = a.x ON UPDATE CASCADE\");\n msg(\"UPDATE nereusit\");\n"
               " msg(\"Nu se poate face update\", \"SET\");\n list.remove(3);\n v.erase(std::remove_if(a, b, c), e);\n"
               " QBuffer buffer;\n buffer.open(QIODevice::WriteOnly);\n Transaction t(cn);\n t.commit();\n"
               " QFile in(p);\n in.open(QIODevice::ReadOnly);\n FILE *r = fopen(p, \"rb\");\n"
               " q(\"CREATE TRIGGER t AFTER UPDATE OF a ON b BEGIN SELECT 1; END\"\n);\n m_db.executeScript(QStringLiteral(\"PRAGMA x=1\"));\n}\n"
               "Recordset Module1::getUpdatableRecordset(const QString &sql)\nvoid Connection::executeScript(const QString &sql) const;\n"
            << QStringList{"f | CREATE TRIGGER T"};
    }

    void plantedSpellings()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, writes);
        QStringList got;
        // The text is lexed directly, with no tree and no cache.
        for (const Write &w : writesOf(lex(source)))
            got << w.scope + QStringLiteral(" | ") + w.what;
        got.sort();
        writes.sort();
        QCOMPARE(got, writes);
    }

    // A planted source against a planted list: the report names the rows to add, in the list's own
    // form, and the rows to take out, whatever line the write moved to.
    void plantedInventory_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("inventory");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("faults");
        // The UPDATE is split over two literals on two lines, joined as the compiler joins them.
        const QString write = QStringLiteral("void P::f()\n{\n q(QStringLiteral(\"UPDATE KO_TER \"\n \"SET A=?\"));\n}\n");
        const QString listed = QStringLiteral("# a comment\nbusiness/P.cpp | P::f | UPDATE KO_TER | compares the row shown\n");
        QTest::newRow("listed") << write << listed << QStringList{} << QStringList{} << QStringList{};
        // The write moves three lines down and still matches, since lines are not compared.
        QTest::newRow("moved down the file") << "\n\n\nint x = 0;\n" + write << listed << QStringList{} << QStringList{}
                                             << QStringList{};
        // P::g holds two UPDATEs of KO_TER in two spellings; they share one key, so both are
        // missing rows.
        QTest::newRow("a second one unlisted")
            << write + "void P::g() { q(\"update ko_ter set b=?\"); q(\"UPDATE KO_TER SET C=?\"); }\n" << listed
            << QStringList{"business/P.cpp | P::g | UPDATE KO_TER | ", "business/P.cpp | P::g | UPDATE KO_TER | "}
            << QStringList{} << QStringList{};
        QTest::newRow("gone from the code") << "int x = 0;\n" << listed << QStringList{}
                                            << QStringList{"writes.txt:2: business/P.cpp | P::f | UPDATE KO_TER | compares the row shown"}
                                            << QStringList{};
        QTest::newRow("its function renamed")
            << QString(write).replace(QStringLiteral("P::f"), QStringLiteral("P::scrie")) << listed
            << QStringList{"business/P.cpp | P::scrie | UPDATE KO_TER | "}
            << QStringList{"writes.txt:2: business/P.cpp | P::f | UPDATE KO_TER | compares the row shown   (unlisted in that file: P::scrie)"}
            << QStringList{};
        // The row lacks a check, so it is a fault, and its write is also missing.
        QTest::newRow("listed without a check")
            << write << "business/P.cpp | P::f | UPDATE KO_TER | \n" << QStringList{"business/P.cpp | P::f | UPDATE KO_TER | "}
            << QStringList{} << QStringList{"writes.txt:1 names no check: business/P.cpp | P::f | UPDATE KO_TER |"};
        QTest::newRow("a row without its function keeps its check")
            << write << "business/P.cpp | UPDATE KO_TER | compares the row shown\n"
            << QStringList{} << QStringList{}
            << QStringList{"writes.txt:1 names no function; write it as: business/P.cpp | P::f | UPDATE KO_TER | compares the row shown"};
        // An old row with no write left to match is gone.
        QTest::newRow("a row without its function, its write gone")
            << "int x = 0;\n" << "business/P.cpp | UPDATE KO_TER | compares the row shown\n" << QStringList{}
            << QStringList{"writes.txt:1: business/P.cpp | UPDATE KO_TER | compares the row shown"} << QStringList{};
    }

    void plantedInventory()
    {
        QFETCH(QString, source);
        QFETCH(QString, inventory);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, faults);
        const QString base = plantedTree(QStringLiteral("inventory_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')),
                                         {QStringLiteral("business/P.cpp"), source});
        QVERIFY(!base.isEmpty());
        QVERIFY(TestSupport::writeText(base + QStringLiteral("/writes.txt"), inventory));
        const Report report = inventoryReport(base + QStringLiteral("/src"), base + QStringLiteral("/writes.txt"));
        QCOMPARE(report.missing, missing);
        QCOMPARE(report.gone, gone);
        QCOMPARE(report.faults, faults);
    }

    // Window files are found by what they are, in any folder; a record's write is no window's.
    void plantedWindowWrites_data()
    {
        QTest::addColumn<QStringList>("files");  // path, text, path, text...
        QTest::addColumn<QStringList>("faults");
        const QString write = QStringLiteral("void f() { q(\"DELETE FROM KO_COTE WHERE COD=?\"); }\n");
        // A business file including only <QString> is no window, so its write is no fault.
        QTest::newRow("a record") << QStringList{"business/P.cpp", "#include <QString>\n" + write} << QStringList{};
        QTest::newRow("a dialog of the report layer")
            << QStringList{"reporting/frmP.h", "#include <QDialog>\nclass frmP : public QDialog {\n Q_OBJECT\n};\n",
                           "reporting/frmP.cpp", "#include \"frmP.h\"\n" + write}
            << QStringList{"reporting/frmP.cpp | f | DELETE FROM KO_COTE"};
        QTest::newRow("a main window in app, header elsewhere")
            << QStringList{"app/frmQ.h", "class frmQ final : public QMainWindow {};\n", "app/frmQ.cpp", write}
            << QStringList{"app/frmQ.cpp | f | DELETE FROM KO_COTE"};
        QTest::newRow("derived from a window of ours")
            << QStringList{"forms/Baza.h", "#pragma once\nclass Baza : public QWidget {};\n", "setup/Fereastra.h",
                           "#include \"Baza.h\"\nclass Fereastra : public Baza {};\n", "setup/Fereastra.cpp",
                           "void g() { auto rs = Module1::GetSetInregistrari(sql); }\n"}
            << QStringList{"setup/Fereastra.cpp | g | updatable recordset"};
        QTest::newRow("includes a widget header")
            << QStringList{"app/Pornire.cpp", "#include <QtWidgets/QMessageBox>\n" + write}
            << QStringList{"app/Pornire.cpp | f | DELETE FROM KO_COTE"};
        QTest::newRow("a command of a window area")
            << QStringList{"maintenance/Comenzi.cpp", "#include <QString>\n" + write}
            << QStringList{"maintenance/Comenzi.cpp | f | DELETE FROM KO_COTE"};
        // Only the recordset's calls are faults; the widget's own update() and the grid's
        // updateRow() are not.
        QTest::newRow("a window writing through its grid's recordset")
            << QStringList{"app/frmW.h", "#include <QWidget>\nclass frmW : public QWidget {\n UpdatableRecordset m_rs;\n};\n",
                           "app/frmW.cpp", "#include \"frmW.h\"\nvoid frmW::salveaza() {\n m_rs.update();\n m_rs.deleteCurrent();\n"
                           " m_rs.setWriteCheck({});\n update();\n viewport()->update();\n grid->updateRow();\n}\n"}
            << QStringList{"app/frmW.cpp | frmW::salveaza | call deleteCurrent", "app/frmW.cpp | frmW::salveaza | call setWriteCheck",
                           "app/frmW.cpp | frmW::salveaza | call update"};
        QTest::newRow("a statement from a header's constant")
            << QStringList{"business/Sql.h", "const QString kSterge = QStringLiteral(\"DELETE FROM KO_TER\");\n",
                           "app/frmK.cpp", "#include \"Sql.h\"\n#include <QDialog>\nvoid f() { cn.execute(kSterge); }\n"}
            << QStringList{"app/frmK.cpp | f | SQL execute {kSterge}", "app/frmK.cpp | f | call execute"};
        QTest::newRow("a member defined where another header brings its class")
            << QStringList{"app/frmM.h", "class frmM : public QDialog {};\n", "app/Impl.h", "#include \"frmM.h\"\n",
                           "app/frmMDetalii.cpp", "#include \"Impl.h\"\nvoid frmM::salveaza() { q(\"DELETE FROM KO_COTE\"); }\n"}
            << QStringList{"app/frmMDetalii.cpp | frmM::salveaza | DELETE FROM KO_COTE"};
        // setup is guarded by the compiler, so windowCalls is not run there, and deleteCurrent is
        // no write kind of codeWrites.
        QTest::newRow("a call in a window area is the compiler's to refuse")
            << QStringList{"setup/frmC.cpp", "#include <QWidget>\nvoid f() { m_rs.deleteCurrent(); rows->setWriteCheck({}); }\n"}
            << QStringList{};
        // File writes are allowed to windows, and windowCalls finds no call among them.
        QTest::newRow("a window removing a file it was told to")
            << QStringList{"reporting/frmR.cpp", "#include <QWidget>\nvoid f() { QFile::remove(p); QSaveFile out(p); }\n"}
            << QStringList{};
    }

    void plantedWindowWrites()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, faults);
        const QString base = plantedTree(QStringLiteral("window_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')), files);
        QVERIFY(!base.isEmpty());
        QCOMPARE(windowWrites(base + QStringLiteral("/src")), faults);
    }
};

QTEST_MAIN(tst_Writes)
#include "tst_writes.moc"
