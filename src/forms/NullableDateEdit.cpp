/*
 * Pairs a check box with a date picker so a date field can be empty. The check box alone decides
 * isNull, and showState greys the picker while it is unchecked. valueChanged is raised when the
 * box is toggled and when the date moves while the box is checked. setDate checks the box with its
 * signals blocked and raises valueChanged itself only when no date change will.
 */
#include "NullableDateEdit.h"

#include "DatePicker.h"
#include "DateUtil.h"
#include "TvError.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLocale>

NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new DatePicker(this))
{
    m_check->setObjectName(QStringLiteral("chkAreData"));
    m_edit->setObjectName(QStringLiteral("dtpData"));
    m_edit->setCalendarPopup(true);
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A short format with a two-digit year is shown with four digits.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    m_edit->setDisplayFormat(format);
    // The picker holds today while the box is empty, so checking the box offers today's date.
    m_edit->setDate(QDate::currentDate());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
    m_check->setChecked(false);
    // The box starts unchecked before the toggled handler is connected, so the picker is greyed
    // here directly.
    showState();
    connect(m_check, &QCheckBox::toggled, this, [this] {
        showState();
        emit valueChanged();
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        if (!isNull())
            emit valueChanged();
    });
}

bool NullableDateEdit::isNull() const
{
    return !m_check->isChecked();
}

void NullableDateEdit::setNull()
{
    m_check->setChecked(false);
}

QDate NullableDateEdit::date() const
{
    return isNull() ? QDate() : m_edit->date();
}

void NullableDateEdit::setDate(const QDate &date)
{
    if (!date.isValid()) {
        setNull();
        return;
    }
    // Blocking keeps the toggled handler from raising valueChanged while the picker still holds
    // the old date.
    const QSignalBlocker block(m_check);
    const bool wasNull = isNull();
    const QDate before = m_edit->date();
    m_check->setChecked(true);
    showState();
    m_edit->setDate(date);
    // An empty box given the date it already held gets no dateChanged, so the signal is raised
    // here; a set box given an equal date raises nothing.
    if (wasNull && before == m_edit->date())
        emit valueChanged();
}

Value NullableDateEdit::value() const
{
    return isNull() ? Value::null() : Value(m_edit->date());
}

void NullableDateEdit::setValue(const Value &value)
{
    if (value.isNull() || value.isEmpty() || (value.isString() && value.toString().trimmed().isEmpty())) {
        setNull();
        return;
    }
    setDate(value.toDate());
}

QString NullableDateEdit::text() const
{
    return isNull() ? QString() : DateUtil::formatLocal(m_edit->date());
}

void NullableDateEdit::showState()
{
    m_edit->setEnabled(m_check->isChecked());
}
