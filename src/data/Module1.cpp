/*
 * Data-access helpers for the session's database. The query helpers open a connection on
 * gConnectionString for each call and bind the parameters. Those with a handler rethrow when a
 * Transaction is open on this thread; otherwise they report the error in a message box and return
 * an empty result. The other helpers build LIKE patterns and numeric SQL text, sort old field-type
 * codes into groups, test object properties and read the data source out of a connection string.
 */
#include "Module1.h"

#include "DataError.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"

#include <QGuiApplication>
#include <QObject>
#include <QVariant>

namespace Module1 {

namespace {

const QString kWhere = QStringLiteral("Module Module1");

}

Recordset getDisconectedRecordset(const QString &sql, const QList<Value> &params)
{
    // line holds the last step reached, so the report names where the failure happened: 40 when
    // the open throws, 100 when the query does.
    int line = 20;
    try {
        line = 40;
        const Connection cn = Connection::openConnectionString(gConnectionString);
        line = 100;
        Recordset rs = cn.query(sql, params);
        line = 140;
        return rs;
    } catch (const std::exception &e) {
        // Inside a write the failure goes on to the transaction's owner: no box while it holds the lock.
        if (Transaction::openOnThisThread())
            throw;
        MsgBoxEx(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("getDisconectedRecordset"), kWhere, line), 0);
        return Recordset();
    }
}

UpdatableRecordset GetSetInregistrari(const QString &sql, const QList<Value> &params)
{
    int line = 20;
    try {
        line = 40;
        const Connection cn = Connection::openConnectionString(gConnectionString);
        line = 50;
        return cn.queryUpdatable(sql, params);
    } catch (const std::exception &e) {
        if (Transaction::openOnThisThread())
            throw;
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" - Functia GetSetInregistrari Linia: %1").arg(line), vbOKOnly);
        return UpdatableRecordset();
    }
}

UpdatableRecordset getUpdatableRecordset(const QString &sql, const QList<Value> &params)
{
    return Connection::openConnectionString(gConnectionString).queryUpdatable(sql, params);
}

void OpenConnection(Connection &connection)
{
    if (!connection.isOpen())
        connection = Connection::openConnectionString(gConnectionString);
}

void CloseConnection(Connection &connection)
{
    if (connection.isOpen())
        connection.close();
}

bool ExecutaSQL(const QString &sql, const QList<Value> &params)
{
    try {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        cn.execute(sql, params);
        return true;
    } catch (const std::exception &e) {
        if (Transaction::openOnThisThread())
            throw;
        // Only a GUI application has override cursors. The loop pops every stacked one, so the box
        // does not appear under a busy cursor left by the caller.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        }
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" - ExecutaSQL"), vbOKOnly);
        return false;
    }
}

void ir(Recordset &recordset)
{
    if (recordset.isNone())
        return;
    recordset.close();
}

QString GetScalar(const QString &sql, const QList<Value> &params)
{
    Recordset rs = GetSetInregistrari(sql, params);
    const QString text = rs.value(0).toString();
    ir(rs);
    return text;
}

QString LikeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Each special character gets a backslash in front. For example, 50%_a\b becomes 50\%\_a\\b,
    // which LIKE ? ESCAPE '\' matches only as those literal characters.
    for (const QChar ch : text) {
        // LIKE reads its pattern only up to a NUL: a pasted NUL stands for any one character
        // instead of ending the text.
        if (ch.isNull()) {
            out += QLatin1Char('_');
            continue;
        }
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString LikeBeginsWith(const QString &text)
{
    // For example, AB_ gives AB\_%, which matches texts that begin with the three characters A, B
    // and underscore.
    return LikeEscaped(text) + QLatin1Char('%');
}

QString LikeNoCase(const QString &expr)
{
    // expr is pasted into the SQL text as it stands, so only column expressions belong there. The
    // searched text goes to the one placeholder, escaped by LikeEscaped or LikeBeginsWith.
    return QStringLiteral("LOWER(%1) LIKE LOWER(?) ESCAPE '\\'").arg(expr);
}

QString SqlNumber(const Value &value)
{
    if (value.isNull())
        throw TvError(DataError::InvalidUseOfNull, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
    // Whichever branch is taken, every comma then becomes a point, so a non-numeric text such as
    // a,b comes back as a.b.
    QString text = value.isNumeric() ? Value(value.toDouble()).toString() : value.toString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

int FieldTypeCategory(int adoType)
{
    switch (adoType) {
    // Codes are grouped as 0, 1 or 2; any code not listed here, for example 8, falls to -1.
    case 2: case 3: case 4: case 5: case 6: case 11: case 14: case 16: case 17: case 18: case 19: case 20:
    case 21: case 131: case 139:
        return 0;
    case 129: case 130: case 200: case 201: case 202:
        return 1;
    case 7: case 133: case 134: case 135:
        return 2;
    default:
        return -1;
    }
}

bool PropertyExists(const QString &propertyName, const QObject *object)
{
    if (!object || propertyName.isEmpty())
        return false;
    // QObject::property returns an invalid QVariant for a name the object neither declares nor has
    // set dynamically, so validity tells whether the property exists.
    return object->property(propertyName.toUtf8().constData()).isValid();
}

QString getDataSource(const QString &connectionString)
{
    static const QString item = QStringLiteral("DATA SOURCE=");
    // The item is searched in an upper-cased copy, but the value is cut from the original text so
    // its letter case is kept. For example, Provider=x;data source=co.db;Mode=1 gives co.db.
    const int start = int(connectionString.toUpper().indexOf(item));
    if (start < 0)
        return QString();
    const int from = start + int(item.size());
    const int end = int(connectionString.indexOf(QLatin1Char(';'), from));
    return end < 0 ? connectionString.mid(from) : connectionString.mid(from, end - from);
}

}
