#pragma once

#include "Value.h"

#include <QString>

// One required-field rule: a column, the value to check and what the column accepts.
class cInvalidField {
public:
    bool ShowInErrMessage() const { return m_showInErrMessage; }
    void setShowInErrMessage(bool v) { m_showInErrMessage = v; }
    // Nothing sets it, so a numeric 0 always breaks a rule.
    bool AllowZero() const { return m_allowZero; }
    void setAllowZero(bool v) { m_allowZero = v; }
    const Value &value() const { return m_value; }
    void setValue(const Value &v) { m_value = v; }
    bool AllowZeroLenght() const { return m_allowZeroLength; }
    void setAllowZeroLenght(bool v) { m_allowZeroLength = v; }
    bool AllowNull() const { return m_allowNull; }
    void setAllowNull(bool v) { m_allowNull = v; }
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &v) { m_dataField = v; }
    QString Name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }

    // Empty or Null without AllowNull, an empty text without AllowZeroLenght, and a value that
    // reads as the number 0 without AllowZero break the rule. A failure while checking is
    // reported and counts as broken.
    bool IsValid() const;

private:
    bool m_showInErrMessage = true;
    bool m_allowZero = false;
    Value m_value;
    bool m_allowZeroLength = false;
    bool m_allowNull = false;
    QString m_dataField;
    QString m_name;
    QString m_caption;
};
