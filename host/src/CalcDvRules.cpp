/*
 * Completes a CEI, CNPJ or CPF number with its check digits. The input's length is tested first,
 * then TCritMatricula supplies the digits and a second call checks the joined number.
 */
#include "vireo/host/CalcDvRules.h"

using namespace Qt::StringLiterals;

namespace vireo::host {

using qor::TTipo;

QStringList CalcDvRules::kindNames() { return {u"CEI"_s, u"CNPJ"_s, u"CPF"_s}; }

TTipo CalcDvRules::kindAt(int index)
{
    switch (index) {
    case 0:
        return TTipo::CEI;
    case 2:
        return TTipo::CPF;
    // Index 1 and any index outside the list, such as -1, mean CNPJ.
    default:
        return TTipo::CNPJ;
    }
}

// The numbers must follow the order of kindNames, because lengthMessage uses them to pick the
// name.
int CalcDvRules::indexOf(TTipo kind)
{
    switch (kind) {
    case TTipo::CEI:
        return 0;
    case TTipo::CNPJ:
        return 1;
    case TTipo::CPF:
        return 2;
    }
    return 1;
}

int CalcDvRules::inputLength(TTipo kind)
{
    switch (kind) {
    case TTipo::CEI:
        return 11;
    case TTipo::CNPJ:
        return 12;
    case TTipo::CPF:
        return 9;
    }
    return 12;
}

QString CalcDvRules::lengthMessage(TTipo kind)
{
    return u"Para cálculo de %1 deve ser informado %2 dígitos."_s
        .arg(kindNames().at(indexOf(kind)))
        .arg(inputLength(kind));
}

CalcDvRules::Result CalcDvRules::calculate(TTipo kind, const QString &input)
{
    // Empty input is no error: both the number and the message stay empty.
    if (input.isEmpty())
        return {};
    if (input.size() != inputLength(kind))
        return {QString(), lengthMessage(kind)};
    const QString full = input + qor::TCritMatricula::Calc(kind, input);
    qor::TCritMatricula checker;
    if (!checker.Crit(kind, full))
        return {QString(), checker.Mensagem()};
    return {full, QString()};
}

} // namespace vireo::host
