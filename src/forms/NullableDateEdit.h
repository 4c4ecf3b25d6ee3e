#pragma once

#include "Value.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date box that can be empty: the check box beside the date says whether there is a date;
// unchecked, the date is Null (an invalid QDate) and the box is greyed.
class NullableDateEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY valueChanged USER true)
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    bool isNull() const;
    void setNull();
    // The date, or an invalid QDate when empty; setting an invalid date empties the box.
    QDate date() const;
    void setDate(const QDate &date);
    // Null when empty, else the date.
    Value value() const;
    // Null, Empty and "" empty the box; a date or a date text (ISO or the locale's short form)
    // sets it; any other value throws TvError 13.
    void setValue(const Value &value);
    // The date in the locale's short form, "" when empty.
    QString text() const;

    QCheckBox *checkBox() const { return m_check; }
    QDateEdit *dateEdit() const { return m_edit; }

signals:
    void valueChanged();

private:
    void showState();
    QCheckBox *m_check;
    QDateEdit *m_edit;
};
