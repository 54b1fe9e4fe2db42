/*
 * Rewrites the input in the chosen case while validating it, and accepts any text, the empty one
 * included.
 */
#include "vireo/host/CaseValidator.h"

namespace vireo::host {

CaseValidator::CaseValidator(Case c, QObject *parent) : QValidator(parent), m_case(c) {}

QValidator::State CaseValidator::validate(QString &input, int &) const
{
    input = m_case == Case::Upper ? input.toUpper() : input.toLower();
    return Acceptable;
}

} // namespace vireo::host
