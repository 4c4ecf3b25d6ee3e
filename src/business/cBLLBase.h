#pragma once

#include "Connection.h"
#include "Currency.h"
#include "Recordset.h"
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

// The binding convention the business objects share: properties read and written by name (case-
// blind), filled from a window's bound controls ("b" + property name, the tag naming the control
// property) and from a recordset row, and written into a table row with the DataValidare stamp.
// Business code sees controls only as QObjects; the widget half (how a combo or a date box gives
// its value) is installed by the forms layer through setControlReader.
class cBLLBase {
public:
    // Reads the named property of a control ("Text", "Value", "BoundText", ...); throws TvError 438
    // when the control has no such property.
    using ControlReader = std::function<Value(const QObject *control, const QString &property)>;
    static void setControlReader(ControlReader reader);
    static Value readControl(const QObject *control, const QString &property);
    // A Qt property of the object (declared or dynamic) whose name matches without regard to case.
    static Value qtProperty(const QObject *object, const QString &name);

    // A single-precision number as the double of its shortest decimal form (10.1f gives 10.1, not
    // 10.100000381...), so a stored weight reads back and computes as typed.
    static double singleAsDouble(float f);

    // A new row's key as the documents keep it, in 32 bits; a larger one throws TvError 6 while
    // the insert's transaction is still open, so nothing is kept under a cut key.
    static qint32 fitKey(qint64 key);

    // The redenomination mark to remember beside a row about to be loaded: read before the row, so
    // a redenomination that comes between refuses the later saves rather than letting them through.
    static Value marcaDenominare(const Connection &connection);
    // Inside a delete's transaction, for a window that deletes the row its list shows: whether the
    // table's row under the key still holds, in every column the list read from that table, the
    // values of the list's row (a view row). False when the row is gone, was saved elsewhere since
    // the list was read, or is another one under a key handed out again.
    static bool randCaAfisat(const Connection &connection, const QString &table, const QString &keyColumn, const Value &key,
                             const Recordset &lista, int rand);

    virtual ~cBLLBase() = default;

    bool hasProperty(const QString &name) const;
    // TvError 438 when the object has no property of that name.
    Value property(const QString &name) const;
    void setProperty(const QString &name, const Value &value);
    QStringList propertyNames() const;

    // Every bound control of the form ("b"/"B" + property name), in the form's own order, hands its
    // value to the property of that name; controls naming no property are skipped.
    virtual void Controls2Prop(const QObject *form);
    // The current row into the properties: the key property from the key column, then every other
    // column (key compared case-blind) that names a property, through Empty2FieldType. Nothing
    // happens at BOF/EOF. A column whose stored value its property cannot take (an amount beyond
    // the money range) is left out and marked unreadable; other errors reach the caller.
    void copyFromRecordset(const Recordset &recordset);
    // The columns of the last loaded row that could not be read.
    const QStringList &unreadableColumns() const { return m_unreadable; }
    // The refusal of a save while the loaded row has unreadable columns, naming them; "" when none.
    QString unreadableRefusal() const;
    // The refusal of a text property longer than its column of the table (the declared TEXT(n)),
    // naming the column; "" when every text fits.
    QString textTooLong(const Connection &connection, const QString &table) const;

    // The two texts the last ParseTag left: the control property and the empty value.
    QString tagProperty() const { return m_tagProperty; }
    QString tagEmptyValue() const { return m_tagEmptyValue; }
    // Splits at the first ';': property before, empty value after (later ';' included).
    void ParseTag(const QString &tag);

    // Numeric (0): Null or "" -> 0; text (1): Null -> ""; date (2): Null or "" -> Null;
    // any other category -> Null. Every other value unchanged.
    static Value Empty2FieldType(int category, const Value &value);

protected:
    // Names the key: its column in the table and the property that holds it.
    cBLLBase(QString keyColumn, QString keyProperty);

    void defineProperty(const QString &name, std::function<Value()> get, std::function<void(const Value &)> set);
    // A property that holds a number: text from a control is read as typed (typedValue).
    void defineNumeric(const QString &name, std::function<Value()> get, std::function<void(const Value &)> set);
    // Typed members; assignment converts the way the old runtime did (text "12,50" into a number
    // is parsed in the program's locale, Null into text is "", into a date an invalid date).
    void bindMember(const QString &name, QString &member);
    void bindMember(const QString &name, bool &member);
    void bindMember(const QString &name, qint16 &member);
    void bindMember(const QString &name, qint32 &member);
    void bindMember(const QString &name, float &member);
    void bindMember(const QString &name, double &member);
    void bindMember(const QString &name, Currency &member);
    void bindMember(const QString &name, QDate &member);
    void bindMember(const QString &name, QDateTime &member);
    void bindMember(const QString &name, Value &member);
    // A text-or-Null member: an empty text stores Null.
    void bindNullableText(const QString &name, Value &member);

    virtual void BoundControl(const QObject *control);
    // A control's value as the named property takes it: text typed for a numeric property is read
    // in the program's locale (TvError 13 when it is no number there), anything else unchanged.
    Value typedValue(const QString &name, const Value &value) const;

    // Inserts a row into the table from the properties (every column but the key that names a
    // property; the empty text written as Null), stamps DataValidare with now; returns the new key,
    // refused as fitKey refuses it.
    TV_WRITE_ENTRY qint32 insertRow(const Connection &connection, const QString &table) const;
    // Writes the properties into the row whose key column equals key; TvError 3021 when there is
    // no such row. Both refuse (TvError 13, unreadableRefusal) a row loaded with unreadable columns:
    // its defaults would overwrite what is stored; and a text longer than its column (textTooLong).
    TV_WRITE_ENTRY void updateRow(const Connection &connection, const QString &table, const Value &key) const;

    const QString &keyColumn() const { return m_keyColumn; }

    // The stored row of the table whose key column equals key, every column in the table's order,
    // then the company's redenomination mark; empty when there is none. Kept at a load and read
    // again inside the save's transaction, it tells a save whether another workstation changed or
    // deleted the row since, or redenominated the company's amounts under it.
    QList<Value> storedRow(const Connection &connection, const QString &table, const Value &key) const;
    // The stored row a later save of this document starts from, with its key: the recordset's
    // current row (a SELECT * of the table, as loaded) with the mark read before it was loaded
    // (marcaDenominare), or a row storedRow read inside the save.
    void rememberRow(const Recordset &row, const Value &mark);
    void rememberRow(const Value &key, const QList<Value> &row);
    // Inside a save's transaction: Gone when the row is no longer stored, Changed when another
    // workstation saved it since it was remembered (every column compared, so two saves within one
    // second count) or redenominated the amounts, and also when no row of that key was remembered
    // (nothing to compare with); Unchanged otherwise.
    enum class RowSince { Unchanged, Changed, Gone };
    // The key and row remembered last, to put back after a write that failed (rememberRow).
    Value rememberedKey() const { return m_remembered->key; }
    QList<Value> rememberedRow() const { return m_remembered->row; }
    // Inside a write's transaction: whether the row under key is stored and is the one remembered
    // for that key (every column, and the redenomination mark); false when nothing was remembered.
    bool asRemembered(const Connection &connection, const QString &table, const Value &key) const;
    RowSince rowSince(const Connection &connection, const QString &table, const Value &key) const;
    // The check of every write of the document's rows (its grids) and of its delete: inside the
    // write's transaction it throws TvError 3027 with gone when the document key is no longer
    // stored, with changed when it is no longer as this record loaded or last saved it (another
    // workstation saved it, or it is another document under a key handed out again, or the amounts
    // were redenominated since), or when this record has since loaded another document.
    std::function<void(const Connection &)> asLoadedCheck(const QString &table, const Value &key, const QString &gone,
                                                          const QString &changed = changedRefusal()) const;
    // The refusal of a save whose document another workstation changed since it was opened.
    static QString changedRefusal();
    // The refusal of a delete of such a document: the window then shows it as stored.
    static QString changedDeleteRefusal();

private:
    struct Property {
        QString name;
        std::function<Value()> get;
        std::function<void(const Value &)> set;
        bool numeric = false;
    };
    const Property *find(const QString &name) const;
    // Column names and values of the row the properties give, key and rowid columns left out.
    void rowValues(const Connection &connection, const QString &table, QStringList &columns, QList<Value> &values) const;

    QString m_keyColumn;
    QString m_keyProperty;
    QList<Property> m_properties;
    QString m_tagProperty;
    QString m_tagEmptyValue;
    QStringList m_unreadable;
    // Shared with the checks of the rows' recordsets, which see each later save of the document.
    struct Remembered {
        Value key;
        QList<Value> row;
    };
    std::shared_ptr<Remembered> m_remembered = std::make_shared<Remembered>();
};
