/*
 * Binds a form's controls to the current record of a recordset by name. Every descendant widget
 * whose object name starts with b or B stands for the field named by the rest of its name,
 * compared case-blind. Bound writes record values into the controls, converting each by field type
 * and the control's Tag. readControls and Controls2Recordset read the controls back, convert the
 * values to the field types and store them, leaving the first field alone. A Tag names the
 * property to use and, as property;empty value;extra, the value shown for a cleared record.
 */
#include "cBoundForm.h"

#include "DeclType.h"
#include "Module1.h"
#include "Module1Widgets.h"
#include "NullableDateEdit.h"
#include "Rounding.h"
#include "TvError.h"
#include "TypingLimit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Each control's Tag lives in a dynamic Qt property of this name.
const char *const kTagProperty = "Tag";

TvError noSuchProperty()
{
    return TvError(438, QStringLiteral("Obiectul nu are aceasta proprietate sau metoda"));
}

TvError invalidPropertyValue()
{
    return TvError(380, QStringLiteral("Valoare nepermisa pentru proprietate"));
}

bool isEmptyText(const Value &v)
{
    // Empty text counts the same as the Empty value.
    return v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

// The text a value shows in a text box: the locale's numbers and dates, "" for Null and Empty.
QString textOf(const Value &v)
{
    // A boolean is spelled by toString rather than toDisplayString.
    if (v.kind() == Value::Kind::Bool)
        return v.toString();
    return v.toDisplayString();
}

// A Qt property of the object whose name equals the given one without regard to case: the
// declared ones first, then the dynamic ones. Returns the exact name, "" when there is none.
QByteArray findProperty(const QObject *object, const QString &name, QMetaProperty *meta = nullptr)
{
    // Declared properties are searched before dynamic ones, so a declared one wins a case-blind
    // clash. When a dynamic property matches, meta is left invalid, and writeProperty takes that
    // as the cue to use setProperty.
    const QMetaObject *mo = object->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0) {
            if (meta)
                *meta = p;
            return QByteArray(p.name());
        }
    }
    const QList<QByteArray> dynamic = object->dynamicPropertyNames();
    for (const QByteArray &n : dynamic) {
        if (QString::fromUtf8(n).compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return {};
}

// The value as a variant of the property's own type, converted as the old runtime assigned it.
QVariant toPropertyVariant(const Value &v, QMetaType type)
{
    // A Value property receives the value as it is, Null included, and a Currency one gets
    // toCurrency, both before the Null test. Any other type gets a default-constructed value of
    // its own type for Null or Empty, for example 0 for an int.
    if (type == QMetaType::fromType<Value>())
        return QVariant::fromValue(v);
    if (type == QMetaType::fromType<Currency>())
        return QVariant::fromValue(v.toCurrency());
    if (v.isNull() || v.isEmpty())
        return type.isValid() ? QVariant(type) : QVariant();
    switch (type.id()) {
    case QMetaType::QString: return v.isString() ? v.toString() : textOf(v);
    case QMetaType::Double: case QMetaType::Float: return v.toDouble();
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long: case QMetaType::UInt:
    case QMetaType::UShort: case QMetaType::ULong: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::LongLong: case QMetaType::ULongLong: {
        // Every integer width goes through qint64 first and is then converted to the property's
        // exact type.
        QVariant r(v.toLongLong());
        r.convert(type);
        return r;
    }
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QDate: return v.toDate();
    case QMetaType::QDateTime: return v.toDateTime();
    default: return v.toVariant();
    }
}

Value fromPropertyVariant(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Value>())
        return v.value<Value>();
    return Value::fromVariant(v);
}

// Writes a property found by findProperty; a value of the wrong kind throws 13 or 380.
void writeProperty(QObject *object, const QString &name, const Value &value)
{
    QMetaProperty meta;
    const QByteArray exact = findProperty(object, name, &meta);
    if (exact.isEmpty())
        throw noSuchProperty();
    if (meta.isValid()) {
        // A read-only property, or a write that Qt refuses for the variant's type, throws 380.
        if (!meta.isWritable() || !meta.write(object, toPropertyVariant(value, meta.metaType())))
            throw invalidPropertyValue();
        return;
    }
    // A dynamic property keeps the type it already holds. An untyped one takes the value's own
    // variant.
    const QVariant current = object->property(exact.constData());
    object->setProperty(exact.constData(), toPropertyVariant(value, current.metaType()));
}

// Text typed in a control is read in the program's locale only.
double parseNumber(const QString &text)
{
    double d = 0;
    if (!VbMath::parseLocaleNumber(text, &d))
        throw TvError(13, QStringLiteral("Valoare de alt tip decat cel cerut"));
    return d;
}

Currency parseCurrency(const QString &text)
{
    // Surrounding spaces are dropped before the currency parse, while parseNumber gets the text as
    // it is.
    return Currency::fromLocaleString(text.trimmed());
}

}

cBoundForm::cBoundForm(QObject *parent) : QObject(parent) {}

void cBoundForm::setForm(QWidget *form)
{
    m_form = form;
}

void cBoundForm::setRecordset(const Recordset *recordset)
{
    m_recordset = recordset;
}

void cBoundForm::Bound(bool bEmpty)
{
    bool cancel = false;
    // A handler that sets cancel stops the binding, and AfterBound is then not emitted either.
    emit BeforeBound(cancel);
    if (cancel)
        return;
    // With no recordset, a recordset whose isNone is true, or no form, nothing is bound, but
    // AfterBound still fires.
    if (m_recordset && !m_recordset->isNone() && m_form) {
        const QList<QWidget *> controls = boundControls(m_form);
        for (QWidget *control : controls)
            bindControl(control, bEmpty);
    }
    emit AfterBound();
}

void cBoundForm::bindControl(QWidget *control, bool bEmpty) const
{
    const Recordset &rs = *m_recordset;
    // When filling, a recordset off its ends leaves the control as it is. Clearing (bEmpty) goes
    // ahead regardless.
    if (!bEmpty && (rs.bof() || rs.eof()))
        return;
    // mid(1) drops the prefix that boundControls selected on, so bTotal binds the field Total.
    const QString name = control->objectName().mid(1);
    int column = -1;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        if (rs.field(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            column = i;
            break;
        }
    }
    if (column < 0)
        return;
    // A text box takes no more than its column holds.
    if (auto *line = qobject_cast<QLineEdit *>(control))
        TypingLimit::ensure(line, rs.field(column).size);
    const Tag tag = splitTag(tagOf(control));
    const int type = rs.field(column).type;
    // An amount that could not be read shows as nothing; the record refuses to save over it.
    Value stored;
    if (!bEmpty) {
        stored = rs.value(column);
        if (type == AdoType::Currency && stored.isMoneyOutOfRange())
            stored = Value::null();
    }
    // Without a Tag, the Text property gets the raw value, with Null shown as an empty string and
    // no conversion by field type.
    if (tag.isEmpty) {
        setControlProperty(control, tag.property, bEmpty ? Value(QString()) : Nz(stored, Value(QString())));
        return;
    }
    // With a Tag, clearing shows the Tag's empty value and filling shows the stored value, both
    // passed through Empty2FieldType. For example, a tag "Caption" has no empty value, so a number
    // field clears to 0 and a date field to Null.
    const Value value = bEmpty ? Empty2FieldType(type, Value(tag.emptyValue)) : Empty2FieldType(type, stored);
    setControlProperty(control, tag.property, value);
}

Value cBoundForm::Empty2FieldType(int lFieldType, const Value &vValue)
{
    // Null and empty text become the category's blank: 0 for category 0 and Null for 2. Category 1
    // turns only Null into an empty string, and Empty passes through. Any other category gives
    // Null even for a real value.
    switch (Module1::FieldTypeCategory(lFieldType)) {
    case 0: return vValue.isNull() || isEmptyText(vValue) ? Value(0) : vValue;
    case 1: return vValue.isNull() ? Value(QString()) : vValue;
    case 2: return vValue.isNull() || isEmptyText(vValue) ? Value::null() : vValue;
    default: return Value::null();
    }
}

void cBoundForm::Recordset2Prop(const Recordset &recordset, QObject *oObject)
{
    int line = 10;
    try {
        // A recordset off its ends copies nothing and reports nothing.
        if (recordset.eof() || recordset.bof())
            return;
        line = 20;
        if (!oObject)
            throw TvError(91, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
        // The loop starts at 1, so the first field is never copied into the object.
        for (int i = 1; i < recordset.fieldCount(); ++i) {
            line = 30;
            const QString name = recordset.field(i).name;
            QMetaProperty meta;
            const QByteArray exact = findProperty(oObject, name, &meta);
            // A field with no matching property, or whose declared property cannot be read, is
            // skipped rather than reported.
            if (exact.isEmpty() || (meta.isValid() && !meta.isReadable()))
                continue;
            line = 40;
            // Null is written as 0 whatever the property's type.
            writeProperty(oObject, name, Nz(recordset.value(i), Value(0)));
        }
    } catch (const std::exception &e) {
        // Any failure ends the copy at that field, and fields already written stay written. The
        // report names the step reached, from 10 to 40.
        ErrorReport::report(e, QStringLiteral("Recordset2Prop"), QStringLiteral("Class Module cBoundForm"), line);
    }
}

cBoundForm::Tag cBoundForm::splitTag(const QString &tag)
{
    Tag t;
    // No Tag gives the property Text and leaves isEmpty as it was. Any non-empty Tag, even one
    // without semicolons, sets isEmpty false.
    if (tag.isEmpty()) {
        t.property = QStringLiteral("Text");
        return t;
    }
    t.isEmpty = false;
    // Splitting needs at least two semicolons. For example, "Text;0;a;b" gives property Text,
    // empty value 0 and extra "a;b". "Text;0" is taken whole as the property name.
    if (tag.count(QLatin1Char(';')) >= 2) {
        const qsizetype first = tag.indexOf(QLatin1Char(';'));
        const qsizetype second = tag.indexOf(QLatin1Char(';'), first + 1);
        t.property = tag.left(first);
        t.emptyValue = tag.mid(first + 1, second - first - 1);
        t.extra = tag.mid(second + 1);
    } else {
        t.property = tag;
    }
    return t;
}

QString cBoundForm::tagOf(const QObject *control)
{
    // A null control reads as having no Tag.
    return control ? control->property(kTagProperty).toString() : QString();
}

void cBoundForm::setTag(QObject *control, const QString &tag)
{
    if (control)
        control->setProperty(kTagProperty, tag);
}

void cBoundForm::setControlProperty(QWidget *control, const QString &property, const Value &value)
{
    if (!control)
        throw TvError(91, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
    // Property names compare case-blind. The widget classes below handle Text, Value, Caption and
    // BoundText themselves, and anything else falls through to writeProperty.
    const QString p = property.toLower();
    const bool isText = p == QLatin1String("text");
    try {
        // NullableDateEdit takes Null and Empty itself, while a plain QDateTimeEdit refuses them
        // with 380.
        if (auto *date = qobject_cast<NullableDateEdit *>(control)) {
            if (isText || p == QLatin1String("value")) {
                date->setValue(value);
                return;
            }
        } else if (auto *edit = qobject_cast<QDateTimeEdit *>(control)) {
            if (isText || p == QLatin1String("value")) {
                if (value.isNull() || value.isEmpty())
                    throw invalidPropertyValue();
                // An edit that shows any time section gets the date and time. A date-only edit
                // gets the date alone.
                if (edit->displayedSections() & QDateTimeEdit::TimeSections_Mask)
                    edit->setDateTime(value.toDateTime());
                else
                    edit->setDate(value.toDate());
                return;
            }
        } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
            if (p == QLatin1String("value")) {
                // For a tristate box, Null gives partly checked, and so does the number 2 when it
                // is not a boolean. A non-tristate box gets unchecked for Null, and Empty unchecks
                // either kind. Anything else follows toBool.
                if (value.isNull() || value.isEmpty())
                    check->setCheckState(check->isTristate() && value.isNull() ? Qt::PartiallyChecked : Qt::Unchecked);
                else if (check->isTristate() && value.isNumeric() && value.kind() != Value::Kind::Bool && value.toDouble() == 2)
                    check->setCheckState(Qt::PartiallyChecked);
                else
                    check->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
                return;
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            if (p == QLatin1String("boundtext")) {
                // BoundText selects by the combo's bound value, and Null or Empty clears the
                // selection.
                if (value.isNull() || value.isEmpty())
                    combo->setCurrentIndex(-1);
                else
                    Module1::setComboBoundValue(combo, value);
                return;
            }
            if (isText) {
                const QString text = textOf(value);
                // An editable combo takes any text. A fixed one selects the first item matching
                // case-blind, or no item when nothing matches.
                if (combo->isEditable())
                    combo->setEditText(text);
                else
                    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString));
                return;
            }
        } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
            if (isText) {
                line->setText(textOf(value));
                return;
            }
        } else if (auto *label = qobject_cast<QLabel *>(control)) {
            if (isText || p == QLatin1String("caption")) {
                label->setTextFormat(Qt::PlainText);
                label->setText(textOf(value));
                return;
            }
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
            if (isText) {
                plain->setPlainText(textOf(value));
                return;
            }
        } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
            if (isText) {
                rich->setPlainText(textOf(value));
                return;
            }
        }
        // Buttons are tested after the chain, so a QCheckBox given Text or Caption still lands
        // here.
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (isText || p == QLatin1String("caption")) {
                button->setText(textOf(value));
                return;
            }
        }
        writeProperty(control, property, value);
    } catch (const TvError &e) {
        // 438 and 380 pass through unchanged, and any other TvError from a setter becomes 380.
        // Exceptions that are not TvError are not caught here.
        if (e.number() == 438 || e.number() == 380)
            throw;
        throw invalidPropertyValue();
    }
}

Value cBoundForm::controlProperty(const QWidget *control, const QString &property)
{
    if (!control)
        throw TvError(91, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
    const QString p = property.toLower();
    const bool isText = p == QLatin1String("text");
    // Reading mirrors the write side: Value on a check box gives 1, 2 or 0 for checked, partly
    // checked and unchecked.
    if (auto *date = qobject_cast<const NullableDateEdit *>(control)) {
        if (p == QLatin1String("value"))
            return date->value();
        if (isText)
            return date->text();
    } else if (auto *edit = qobject_cast<const QDateTimeEdit *>(control)) {
        if (p == QLatin1String("value"))
            return edit->displayedSections() & QDateTimeEdit::TimeSections_Mask ? Value(edit->dateTime()) : Value(edit->date());
        if (isText)
            return edit->text();
    } else if (auto *check = qobject_cast<const QCheckBox *>(control)) {
        if (p == QLatin1String("value"))
            return check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0;
    } else if (auto *combo = qobject_cast<const QComboBox *>(control)) {
        if (p == QLatin1String("boundtext"))
            return Module1::comboBoundValue(combo);
        if (isText)
            return combo->currentText();
    } else if (auto *line = qobject_cast<const QLineEdit *>(control)) {
        if (isText)
            return line->text();
    } else if (auto *label = qobject_cast<const QLabel *>(control)) {
        if (isText || p == QLatin1String("caption"))
            return label->text();
    } else if (auto *plain = qobject_cast<const QPlainTextEdit *>(control)) {
        if (isText)
            return plain->toPlainText();
    } else if (auto *rich = qobject_cast<const QTextEdit *>(control)) {
        if (isText)
            return rich->toPlainText();
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(control)) {
        if (isText || p == QLatin1String("caption"))
            return button->text();
    }
    // Anything the classes above do not handle is read from a Qt property. A missing or unreadable
    // one throws 438.
    QMetaProperty meta;
    const QByteArray exact = findProperty(control, property, &meta);
    if (exact.isEmpty() || (meta.isValid() && !meta.isReadable()))
        throw noSuchProperty();
    return fromPropertyVariant(control->property(exact.constData()));
}

Value cBoundForm::Prop2Value(const QWidget *control)
{
    // Reads the property the control's Tag names, or Text when there is no Tag.
    return controlProperty(control, splitTag(tagOf(control)).property);
}

Value cBoundForm::Value2FieldType(int lFieldType, const Value &vValue)
{
    const int category = Module1::FieldTypeCategory(lFieldType);
    // Field types outside the known categories are stored as given, except that Null and empty
    // text become Null.
    if (category < 0)
        return vValue.isNull() || isEmptyText(vValue) ? Value::null() : vValue;
    // Blanks are filled by Empty2FieldType first, so an empty number box stores 0 and an empty
    // date box stores Null.
    const Value v = Empty2FieldType(lFieldType, vValue);
    switch (category) {
    case 0:
        switch (lFieldType) {
        case AdoType::Boolean:
            return Value(v.toBool());
        case AdoType::Currency:
            return v.isString() ? Value(parseCurrency(v.toString())) : Value(v.toCurrency());
        case AdoType::SmallInt: case AdoType::Integer: case AdoType::TinyInt: case AdoType::UnsignedTinyInt:
        case AdoType::BigInt: {
            const Value number = v.isString() ? Value(parseNumber(v.toString())) : v;
            // Integer text goes through parseNumber, which throws 13 for text that is not a
            // number. A boolean becomes -1 for true and 0 for false.
            return number.kind() == Value::Kind::Bool ? Value(qint64(number.toBool() ? -1 : 0)) : Value(number.toLongLong());
        }
        default:
            return v.isString() ? Value(parseNumber(v.toString())) : Value(v.toDouble());
        }
    case 1:
        if (v.isString())
            return v;
        // A non-text value turns into its string, and Empty becomes an empty string.
        return v.isEmpty() ? Value(QString()) : Value(v.toString());
    default:
        if (v.isString()) {
            const QDateTime dt = v.toDateTime();
            // Date text with a midnight time is stored as a date alone, except in DBTimeStamp
            // fields, which keep the full date and time.
            return dt.time() == QTime(0, 0) && lFieldType != AdoType::DBTimeStamp ? Value(dt.date()) : Value(dt);
        }
        return v;
    }
}

QList<QWidget *> cBoundForm::boundControls(const QWidget *form)
{
    QList<QWidget *> result;
    if (!form)
        return result;
    // findChildren searches all descendants, so controls inside nested containers bind too.
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *w : all) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1Char('b')) || name.startsWith(QLatin1Char('B')))
            result.append(w);
    }
    return result;
}

QWidget *cBoundForm::boundControl(const QWidget *form, const QString &field)
{
    const QList<QWidget *> controls = boundControls(form);
    for (QWidget *w : controls) {
        // The first control in findChildren order whose name after the prefix matches wins.
        if (w->objectName().mid(1).compare(field, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

QList<cBoundForm::BoundValue> cBoundForm::readControls(const QWidget *form, const Recordset &recordset)
{
    QList<BoundValue> result;
    for (int i = 0; i < recordset.fieldCount(); ++i) {
        const Field &f = recordset.field(i);
        // Fields without a control are left out. A conversion error from any control throws out of
        // the whole read, so nothing is returned.
        if (QWidget *control = boundControl(form, f.name))
            result.append({f.name, Value2FieldType(f.type, Prop2Value(control)), control});
    }
    return result;
}

void cBoundForm::Controls2Recordset(const QWidget *form, Recordset &recordset)
{
    const QList<BoundValue> values = readControls(form, recordset);
    // The first field is treated as the key and is never overwritten. With no fields there is
    // nothing to write.
    const QString key = recordset.fieldCount() > 0 ? recordset.field(0).name : QString();
    for (const BoundValue &bv : values) {
        if (bv.field.compare(key, Qt::CaseInsensitive) != 0)
            recordset.setValue(bv.field, bv.value);
    }
}
