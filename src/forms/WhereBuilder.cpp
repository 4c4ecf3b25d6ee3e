/*
 * Implements the filter control. loadFields turns the base query's columns into fields. Each
 * criterion row holds a join box, a field box, an operator box whose choices follow the field's
 * kind, and a value editor that fieldChosen swaps to suit that kind. buildPart turns one row into
 * SQL with a '?' for its value and a display form with that value as a literal. whereClause and
 * getWhere chain the complete rows with each row's AND/OR. Object names are renumbered after every
 * add and remove, so they always carry the row's index.
 */
#include "WhereBuilder.h"

#include "DatePicker.h"
#include "DbGrid.h"
#include "DateUtil.h"
#include "Module1.h"
#include "MessagePresenter.h"
#include "MsgBoxLayout.h"
#include "Recordset.h"
#include "Rounding.h"
#include "TvError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pairs an operator with the label shown for it; the operator itself is stored as the combo item's
// data.
struct OpInfo {
    WhereBuilder::Op op;
    const char *label;
};

// The first entry becomes the current choice when an empty box is filled, so text fields start on
// "contine" and the other kinds on "=". Yes/no fields offer equality only.
QList<OpInfo> operatorsFor(WhereField::Kind kind)
{
    using W = WhereBuilder;
    switch (kind) {
    case WhereField::Text:
        return {{W::Contains, "contine"}, {W::Equal, "="}, {W::NotEqual, "<>"}, {W::StartsWith, "incepe cu"},
                {W::EndsWith, "se termina cu"}, {W::IsEmpty, "este vid"}, {W::IsNotEmpty, "nu este vid"}};
    case WhereField::Number:
    case WhereField::Date:
        return {{W::Equal, "="}, {W::NotEqual, "<>"}, {W::Less, "<"}, {W::LessEqual, "<="}, {W::Greater, ">"},
                {W::GreaterEqual, ">="}, {W::IsEmpty, "este vid"}, {W::IsNotEmpty, "nu este vid"}};
    case WhereField::Boolean:
        return {{W::Equal, "="}};
    case WhereField::Lookup:
        return {{W::Equal, "="}, {W::NotEqual, "<>"}, {W::IsEmpty, "este vid"}, {W::IsNotEmpty, "nu este vid"}};
    }
    return {};
}

// Only the plain comparisons have a symbol here; every other operator maps to "=", which buildPart
// either overwrites or never reaches for them.
const char *comparison(WhereBuilder::Op op)
{
    switch (op) {
    case WhereBuilder::NotEqual: return "<>";
    case WhereBuilder::Less: return "<";
    case WhereBuilder::LessEqual: return "<=";
    case WhereBuilder::Greater: return ">";
    case WhereBuilder::GreaterEqual: return ">=";
    default: return "=";
    }
}

// The error number the header documents for a value that does not fit its field.
constexpr long kTypeMismatch = 13;

// A column name as words: "DataScadenta" "Data Scadenta", "CotaTVA" "Cota TVA", "ID_Tarif"
// "Cod Tarif", "IsTAROM" "TAROM" (a yes/no mark), "HDComision" "Comision in valuta".
QString readableName(const QString &name)
{
    QStringList words;
    QString word;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Underscores and blanks separate words and are dropped, and a run of them makes no empty
        // word.
        if (c == QLatin1Char('_') || c.isSpace()) {
            if (!word.isEmpty())
                words << word;
            word.clear();
            continue;
        }
        // A capital starts a new word after a lower-case letter or a digit, or when it is the last
        // capital before a lower-case letter. "CotaTVA" splits only before T, and "HDComision"
        // splits before C because the next letter, o, is lower-case.
        const bool startsWord = !word.isEmpty() && c.isUpper()
            && (word.back().isLower() || word.back().isDigit()
                || (i + 1 < name.size() && name[i + 1].isLower() && word.back().isUpper()));
        if (startsWord) {
            words << word;
            word.clear();
        }
        word += c;
    }
    if (!word.isEmpty())
        words << word;
    // Only one prefix rule applies, and only when another word follows, so a name that is just
    // "Is" or "ID" stays as it is. "Is" and "HD" must match exactly, while "ID" also matches "Id".
    if (words.size() > 1 && words.first() == QLatin1String("Is")) {
        words.removeFirst();
    } else if (words.size() > 1 && words.first() == QLatin1String("HD")) {
        words.removeFirst();
        words << QStringLiteral("in valuta");
    }
    else if (words.size() > 1 && words.first().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        words.first() = QStringLiteral("Cod");
    // A name made only of separators yields no words and is returned unchanged.
    return words.isEmpty() ? name : words.join(QLatin1Char(' '));
}

}

// The rows live in their own layout above the add button, so each new row appears below the
// others, and the final stretch keeps everything at the top.
WhereBuilder::WhereBuilder(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
    m_add = new QPushButton(QStringLiteral("Adauga conditie"), this);
    m_add->setObjectName(QStringLiteral("cmdAdauga"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // The lambda discards both the button's checked argument and the new row's index.
    connect(m_add, &QPushButton::clicked, this, [this]() { addCriterion(); });
}

// Runs the base query on the stored connection only to read its columns, so setConnection and
// setBaseSql must come first. A type recorded with setFieldType, matched by lower-cased name,
// overrides the type the result reports. refresh then drops the rows whose field is gone.
void WhereBuilder::loadFields()
{
    m_fields.clear();
    const Recordset rs = m_connection.query(m_baseSql);
    for (const Field &f : rs.fields()) {
        WhereField w;
        w.name = f.name;
        w.caption = f.name;
        w.type = m_declaredTypes.value(f.name.toLower(), f.type);
        m_fields.add(w);
    }
    refresh();
}

void WhereBuilder::setFieldType(const QString &name, int adoType)
{
    // The type is stored even for a column not loaded yet, so a later loadFields applies it. A
    // field already loaded is retyped at once, and the rows are refilled so that their operators
    // and editors follow the new kind.
    m_declaredTypes.insert(name.toLower(), adoType);
    if (m_fields.contains(name)) {
        m_fields.item(name).type = adoType;
        refresh();
    }
}

void WhereBuilder::setFieldListWidth(int twips)
{
    // A negative width counts as 0. Existing rows are resized here, and new rows get the width in
    // addCriterion.
    m_fieldListWidth = std::max(0, twips);
    for (const Row &row : std::as_const(m_rows))
        sizeFieldBox(row.field);
}

void WhereBuilder::sizeFieldBox(QComboBox *box) const
{
    // A fixed width pins both minimum and maximum. Without one the box gets a floor of 140 pixels,
    // and its maximum is reset so that an earlier fixed width is undone.
    if (m_fieldListWidth > 0) {
        box->setFixedWidth(MsgBoxLayoutRules::twipsToPixels(m_fieldListWidth));
    } else {
        box->setMinimumWidth(140);
        box->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void WhereBuilder::refresh()
{
    // The loop walks backwards because removeCriterion takes the row out of m_rows; walking
    // forwards would skip the row after each removed one.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        Row &row = m_rows[i];
        const QString name = row.field->currentData().toString();
        // A row with no field chosen is kept and refilled; only a row whose field no longer exists
        // is removed.
        if (!name.isEmpty() && !m_fields.contains(name)) {
            removeCriterion(i);
            continue;
        }
        fillFieldBox(row, name);
    }
}

QString WhereBuilder::shownCaption(const WhereField &field) const
{
    // A caption set by the window differs from the name and wins. Next comes the caption of the
    // grid column bound to the same field, ignoring case, when it is non-blank and not the bare
    // name. Last, the name is split into words.
    if (field.caption != field.name)
        return field.caption;
    if (m_captionGrid) {
        for (int i = 0; i < m_captionGrid->columnCount(); ++i) {
            const DbGridColumn &col = m_captionGrid->column(i);
            if (col.dataField().compare(field.name, Qt::CaseInsensitive) == 0 && !col.caption().trimmed().isEmpty()
                && col.caption() != field.name)
                return col.caption();
        }
    }
    return readableName(field.name);
}

void WhereBuilder::fillFieldBox(Row &row, const QString &keepName)
{
    // Signals are blocked while the box is cleared and refilled, so fieldChosen does not run for
    // each passing index. It is called once afterwards and rebuilds the operators and the value
    // editor, so a refresh resets the row's operator and value.
    QSignalBlocker block(row.field);
    row.field->clear();
    for (int i = 0; i < m_fields.count(); ++i)
        row.field->addItem(shownCaption(m_fields.at(i)), m_fields.at(i).name);
    row.field->setCurrentIndex(keepName.isEmpty() ? -1 : m_fields.indexOf(keepName));
    block.unblock();
    fieldChosen(row.box);
}

// The row's widgets sit in one box widget that identifies the row in the handlers. Indexes shift
// when rows are removed, so the handlers look the box up with rowIndexOf when they run.
int WhereBuilder::addCriterion()
{
    Row row;
    row.box = new QWidget(this);
    auto *h = new QHBoxLayout(row.box);
    h->setContentsMargins(0, 0, 0, 0);
    row.join = new QComboBox(row.box);
    // The label is what the user sees; the data holds the SQL keyword that whereClause and
    // getWhere join rows with.
    row.join->addItem(QStringLiteral("SI"), QStringLiteral("AND"));
    row.join->addItem(QStringLiteral("SAU"), QStringLiteral("OR"));
    row.field = new QComboBox(row.box);
    sizeFieldBox(row.field);
    row.op = new QComboBox(row.box);
    // A plain line edit comes first; fieldChosen replaces it with the editor for the field's kind.
    row.value = new QLineEdit(row.box);
    row.remove = new QToolButton(row.box);
    row.remove->setText(QStringLiteral("X"));
    row.remove->setToolTip(QStringLiteral("Sterge conditia"));
    h->addWidget(row.join);
    h->addWidget(row.field);
    h->addWidget(row.op);
    h->addWidget(row.value, 1);
    h->addWidget(row.remove);
    m_rowsLayout->addWidget(row.box);
    QWidget *box = row.box;
    connect(row.field, &QComboBox::currentIndexChanged, this, [this, box]() { fieldChosen(box); });
    connect(row.op, &QComboBox::currentIndexChanged, this, &WhereBuilder::criteriaChanged);
    connect(row.join, &QComboBox::currentIndexChanged, this, &WhereBuilder::criteriaChanged);
    connect(row.remove, &QToolButton::clicked, this, [this, box]() { removeCriterion(rowIndexOf(box)); });
    // The row is appended before fillFieldBox because fieldChosen finds it through m_rows. A new
    // row starts on the first field, or on none when no fields are loaded.
    m_rows.append(row);
    fillFieldBox(m_rows.last(), m_fields.count() > 0 ? m_fields.at(0).name : QString());
    renumber();
    row.field->setFocus();
    return int(m_rows.size()) - 1;
}

void WhereBuilder::removeCriterion(int index)
{
    // An index out of range, including the -1 that rowIndexOf gives for an unknown box, does
    // nothing.
    if (index < 0 || index >= m_rows.size())
        return;
    Row row = m_rows.takeAt(index);
    // The box is hidden at once but deleted later, because this can run inside the click handler
    // of the row's own remove button.
    row.box->hide();
    row.box->deleteLater();
    // Renumbering also hides the join box of whichever row is now first.
    renumber();
    emit criteriaChanged();
}

void WhereBuilder::clearCriteria()
{
    // Rows are removed from the end, so the remaining indexes never shift; criteriaChanged fires
    // once for each row.
    while (!m_rows.isEmpty())
        removeCriterion(int(m_rows.size()) - 1);
}

int WhereBuilder::rowIndexOf(QWidget *box) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].box == box)
            return i;
    return -1;
}

// Names carry the row's current index, so rows can be found by name. The first row's join box is
// hidden because nothing precedes it. Its choice would not be read anyway: a row's join is read
// only after an earlier row has produced a condition.
void WhereBuilder::renumber()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &r = m_rows[i];
        r.join->setObjectName(QStringLiteral("cboSiSau%1").arg(i));
        r.join->setVisible(i > 0);
        r.field->setObjectName(QStringLiteral("cboCamp%1").arg(i));
        r.op->setObjectName(QStringLiteral("cboOperator%1").arg(i));
        r.value->setObjectName(QStringLiteral("valoare%1").arg(i));
    }
}

void WhereBuilder::fieldChosen(QWidget *box)
{
    const int index = rowIndexOf(box);
    // A box no longer in m_rows is ignored.
    if (index < 0)
        return;
    Row &row = m_rows[index];
    const QString name = row.field->currentData().toString();
    const int fi = m_fields.indexOf(name);
    // With no field chosen, the row behaves as a text field.
    const WhereField::Kind kind = fi >= 0 ? m_fields.at(fi).kind() : WhereField::Text;
    {
        // Operator signals are blocked during the refill; criteriaChanged is emitted once at the
        // end instead.
        QSignalBlocker block(row.op);
        row.op->clear();
        for (const OpInfo &o : operatorsFor(kind))
            row.op->addItem(QString::fromLatin1(o.label), int(o.op));
    }
    QWidget *editor = nullptr;
    switch (kind) {
    case WhereField::Date: {
        // A date editor starts on today and shows the locale's short date format.
        auto *d = new DatePicker(QDate::currentDate(), row.box);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        connect(d, &QDateEdit::dateChanged, this, &WhereBuilder::criteriaChanged);
        editor = d;
        break;
    }
    case WhereField::Boolean: {
        auto *c = new QComboBox(row.box);
        c->addItem(QStringLiteral("Da"), true);
        c->addItem(QStringLiteral("Nu"), false);
        connect(c, &QComboBox::currentIndexChanged, this, &WhereBuilder::criteriaChanged);
        editor = c;
        break;
    }
    case WhereField::Lookup: {
        auto *c = new QComboBox(row.box);
        // The lookup query runs each time the field is chosen. Its first column is the bound key
        // and its second the shown text, and with fewer than two columns the list stays empty. No
        // item is preselected, so the row stays incomplete until the user picks one.
        const Recordset rs = m_connection.query(m_fields.at(fi).lookupSql);
        for (int r = 0; r < rs.recordCount() && rs.fieldCount() >= 2; ++r)
            c->addItem(rs.valueAt(r, 1).toDisplayString(), QVariant::fromValue(rs.valueAt(r, 0)));
        c->setCurrentIndex(-1);
        connect(c, &QComboBox::currentIndexChanged, this, &WhereBuilder::criteriaChanged);
        editor = c;
        break;
    }
    default: {
        auto *e = new QLineEdit(row.box);
        connect(e, &QLineEdit::textChanged, this, &WhereBuilder::criteriaChanged);
        editor = e;
        break;
    }
    }
    auto *h = static_cast<QHBoxLayout *>(row.box->layout());
    // replaceWidget hands back the layout item that held the old editor, and that item is deleted.
    // The old widget is released with deleteLater, and row.value now points at the new editor, so
    // valueEditor returns it.
    delete h->replaceWidget(row.value, editor);
    row.value->deleteLater();
    row.value = editor;
    // The new editor takes the row's name, keeping valoare<i> valid after the swap.
    editor->setObjectName(QStringLiteral("valoare%1").arg(index));
    emit criteriaChanged();
}

QComboBox *WhereBuilder::joinBox(int index) const
{
    // Each accessor returns null for an index outside the rows.
    return index >= 0 && index < m_rows.size() ? m_rows[index].join : nullptr;
}

QComboBox *WhereBuilder::fieldBox(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index].field : nullptr;
}

QComboBox *WhereBuilder::operatorBox(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index].op : nullptr;
}

QWidget *WhereBuilder::valueEditor(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index].value : nullptr;
}

// Used only for the display text. Nulls become NULL, booleans 1 or 0, and numbers their text;
// anything else is single-quoted with inner quotes doubled, so O'Brien becomes 'O''Brien'.
QString WhereBuilder::literal(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Empty:
        return QStringLiteral("NULL");
    case Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Kind::Int:
    case Value::Kind::Long:
    case Value::Kind::Double:
    case Value::Kind::Currency:
        return v.toString();
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

bool WhereBuilder::buildPart(const Row &row, Part *part) const
{
    const int fi = m_fields.indexOf(row.field->currentData().toString());
    // A row without a chosen field or operator is incomplete: it returns false and the callers
    // skip it.
    if (fi < 0 || row.op->currentIndex() < 0)
        return false;
    const WhereField &f = m_fields.at(fi);
    const QString expr = f.expression();
    const Op op = Op(row.op->currentData().toInt());
    const WhereField::Kind kind = f.kind();

    // The empty tests bind no value. For text and lookup fields an empty string counts as empty
    // too, while other kinds test only for NULL. The display text is the SQL itself.
    if (op == IsEmpty || op == IsNotEmpty) {
        const bool text = kind == WhereField::Text || kind == WhereField::Lookup;
        if (op == IsEmpty)
            part->sql = text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(expr) : QStringLiteral("%1 IS NULL").arg(expr);
        else
            part->sql = text ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(expr) : QStringLiteral("%1 IS NOT NULL").arg(expr);
        part->display = part->sql;
        return true;
    }

    Value value;
    QString lhs = expr;
    // rhs starts as the placeholder and cmp as the operator's symbol; the pattern case below
    // overrides both.
    QString rhs = QStringLiteral("?");
    QString cmp = QString::fromLatin1(comparison(op));
    QString suffix;
    switch (kind) {
    case WhereField::Text: {
        const QString text = static_cast<QLineEdit *>(row.value)->text();
        // An empty text leaves the row incomplete rather than matching empty strings.
        if (text.isEmpty())
            return false;
        if (op == StartsWith || op == Contains || op == EndsWith) {
            // The text is escaped by Module1::LikeEscaped, then wrapped in '%' on its open sides:
            // "abc" binds "%abc%" for Contains, "abc%" for StartsWith and "%abc" for EndsWith.
            // Both sides are lowered, and the ESCAPE clause names backslash as the escape
            // character.
            const QString pat = Module1::LikeEscaped(text);
            value = Value((op == StartsWith ? QString() : QStringLiteral("%")) + pat
                          + (op == EndsWith ? QString() : QStringLiteral("%")));
            lhs = QStringLiteral("LOWER(%1)").arg(expr);
            cmp = QStringLiteral("LIKE");
            rhs = QStringLiteral("LOWER(?)");
            suffix = QStringLiteral(" ESCAPE '\\'");
        } else {
            // Case-blind for every letter ("ș" as "Ș"), as "contine" is.
            value = Value(text);
            suffix = QStringLiteral(" COLLATE UNICODE_NOCASE");
        }
        break;
    }
    case WhereField::Number: {
        const QString text = static_cast<QLineEdit *>(row.value)->text().trimmed();
        if (text.isEmpty())
            return false;
        // Dropping the criterion would bring every row back as if it had been met.
        double x = 0;
        // Text that fails to parse by the locale throws TvError 13, naming the field by the
        // caption the user sees.
        if (!VbMath::parseLocaleNumber(text, &x))
            throw TvError(kTypeMismatch, QStringLiteral("Valoarea \"%1\" data pentru %2 nu este un numar !").arg(text, shownCaption(f)));
        value = Value(x);
        break;
    }
    case WhereField::Date:
        // The picked date is bound in ISO form, and the column is passed through date() before the
        // comparison.
        value = Value(DateUtil::toIso(static_cast<QDateEdit *>(row.value)->date()));
        lhs = QStringLiteral("date(%1)").arg(expr);
        break;
    case WhereField::Boolean:
        // The choice binds 1 or 0 against (column <> 0), so any non-zero stored value counts as
        // yes.
        value = Value(int(static_cast<QComboBox *>(row.value)->currentData().toBool() ? 1 : 0));
        lhs = QStringLiteral("(%1 <> 0)").arg(expr);
        break;
    case WhereField::Lookup: {
        auto *c = static_cast<QComboBox *>(row.value);
        if (c->currentIndex() < 0)
            return false;
        // The key stored with the chosen item is bound as it is.
        value = c->currentData().value<Value>();
        break;
    }
    }
    // For display, the literal stands where '?' was, inside LOWER() when the pattern case made the
    // right side LOWER(?). For example, Contains "abc" on Name shows LOWER(Name) LIKE
    // LOWER('%abc%') ESCAPE '\'.
    const QString shown = rhs == QLatin1String("?") ? literal(value) : QStringLiteral("LOWER(%1)").arg(literal(value));
    part->sql = QStringLiteral("%1 %2 %3%4").arg(lhs, cmp, rhs, suffix);
    part->display = QStringLiteral("%1 %2 %3%4").arg(lhs, cmp, shown, suffix);
    // Each part binds exactly one value, matching the single '?' in its SQL.
    part->params = {value};
    return true;
}

bool WhereBuilder::checkCriteria()
{
    // Every row is built only to see whether it throws; an incomplete row returns false without
    // throwing and passes.
    for (const Row &row : m_rows) {
        try {
            Part part;
            buildPart(row, &part);
        } catch (const TvError &e) {
            // At the first row that throws, its message is shown, the focus goes to its value
            // editor, and the remaining rows are not checked.
            MsgBoxEx(e.description(), vbCritical);
            row.value->setFocus();
            return false;
        }
    }
    return true;
}

BoundWhere WhereBuilder::whereClause() const
{
    BoundWhere w;
    // Complete rows are chained in order, each wrapped in parentheses and joined by the keyword of
    // the row being added. The parameters are appended in the same order, so they line up with the
    // '?' marks. Rows are not grouped further, so the database's own precedence applies: A OR B
    // AND C reads as A OR (B AND C).
    for (const Row &row : m_rows) {
        Part part;
        if (!buildPart(row, &part))
            continue;
        if (!w.sql.isEmpty())
            w.sql += QLatin1Char(' ') + row.join->currentData().toString() + QLatin1Char(' ');
        w.sql += QLatin1Char('(') + part.sql + QLatin1Char(')');
        w.params += part.params;
    }
    return w;
}

QString WhereBuilder::getWhere() const
{
    QString text;
    // The same chaining as whereClause, using each part's display text; a number that does not
    // parse throws here as well.
    for (const Row &row : m_rows) {
        Part part;
        if (!buildPart(row, &part))
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(' ') + row.join->currentData().toString() + QLatin1Char(' ');
        text += QLatin1Char('(') + part.display + QLatin1Char(')');
    }
    return text;
}
