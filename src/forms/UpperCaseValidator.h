#pragma once

#include <QValidator>

// Turns what is typed or pasted into a box into upper case as it arrives.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
