#pragma once

#include "qor/CritMatricula.h"

#include <QString>
#include <QStringList>

namespace vireo::host {

// The check-digit calculator without its window: the kinds it offers, how many digits each
// takes and what a calculation gives.
class CalcDvRules
{
public:
    // "CEI", "CNPJ", "CPF", in the list's order.
    static QStringList kindNames();
    static qor::TTipo kindAt(int index);
    static int indexOf(qor::TTipo kind);
    // Digits to type: CEI 11, CNPJ 12, CPF 9.
    static int inputLength(qor::TTipo kind);
    static QString lengthMessage(qor::TTipo kind);

    struct Result
    {
        QString number; // the full number, when calculated
        QString error;  // the message to show, when refused
    };
    // Nothing (both empty) for an empty input; the length message for a wrong length; else
    // the input with its check digits, validated once more by a fresh checker.
    static Result calculate(qor::TTipo kind, const QString &input);
};

} // namespace vireo::host
