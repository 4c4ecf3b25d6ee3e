#include "UpperCaseValidator.h"

QValidator::State UpperCaseValidator::validate(QString &input, int &pos) const
{
    // The cursor keeps its distance from the end: an upper-case letter may be longer ("ß").
    const qsizetype tail = input.size() - pos;
    input = input.toUpper();
    pos = int(qMax<qsizetype>(0, input.size() - tail));
    return Acceptable;
}
