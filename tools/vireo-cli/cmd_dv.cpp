// vireo-cli dv: checks a CNPJ, CPF or CEI, or completes it with its check digits.
#include "Cli.h"

#include "qor/CritMatricula.h"

#include <optional>

using namespace Qt::StringLiterals;

using namespace vireo::cli;
using qor::TCritMatricula;
using qor::TTipo;

namespace {

// Compares in lower case, so "CNPJ" and "cnpj" are the same; an unknown name gives nullopt, which
// run turns into a usage error.
std::optional<TTipo> tipoDe(const QString &nome)
{
    const QString n = nome.toLower();
    if (n == u"cnpj")
        return TTipo::CNPJ;
    if (n == u"cpf")
        return TTipo::CPF;
    if (n == u"cei")
        return TTipo::CEI;
    return std::nullopt;
}

// The number as typed, without the display form's separators ("12.345.678/0001-95").
QString semSeparadores(const QString &numero)
{
    // Only the three mask characters and outer blanks are dropped; letters and inner blanks stay,
    // for the checks in run to judge.
    QString out;
    for (QChar c : numero.trimmed())
        if (c != u'.' && c != u'/' && c != u'-')
            out += c;
    return out;
}

// The length of the number alone decides between completing it and checking it.
int run(const QStringList &args, Io &io)
{
    const Args a(args, {});
    a.expectPositional(2, 2);
    const std::optional<TTipo> tipo = tipoDe(a.positional()[0]);
    if (!tipo)
        throw UsageError(u"Tipo de número desconhecido: %1 (use cnpj, cpf ou cei)."_s.arg(a.positional()[0]));
    const QString numero = semSeparadores(a.positional()[1]);
    // Length without check digits: 14 - 2 = 12 for a CNPJ, 11 - 2 = 9 for a CPF, 12 - 1 = 11 for a
    // CEI.
    const int semDV = TCritMatricula::Tamanho(*tipo) - TCritMatricula::TamanhoDV(*tipo);

    TCritMatricula crit;
    // A CPF typed with 9 digits is completed and printed with 11; one typed with 11, or with any
    // length other than 9, goes to Crit below.
    if (numero.size() == semDV) {
        const QString dv = TCritMatricula::Calc(*tipo, numero);
        // An empty result means that no check digits could be worked out, so there is nothing to
        // append.
        if (dv.isEmpty())
            throw Failed(u"%1 inválido."_s.arg(TCritMatricula::NomeTipo(*tipo)));
        const QString completo = numero + dv;
        // The check digits alone do not make a number valid (branch, region, activity).
        if (!crit.Crit(*tipo, completo))
            throw Failed(crit.Mensagem());
        io.out << completo << '\n';
        return Ok;
    }
    if (!crit.Crit(*tipo, numero))
        throw Failed(crit.Mensagem());
    io.out << "OK\n";
    return Ok;
}

const bool registered = registerCommand({
    u"dv"_s,
    u"Confere ou calcula os dígitos de CNPJ, CPF ou CEI"_s,
    u"Uso: vireo-cli dv cnpj|cpf|cei NUMERO\n\n"
     "Com o número completo (CNPJ 14, CPF 11, CEI 12 dígitos), confere os dígitos\n"
     "verificadores e escreve \"OK\" ou o motivo da recusa (saída 1).\n"
     "Sem os dígitos verificadores (CNPJ 12, CPF 9, CEI 11 dígitos), escreve o\n"
     "número completo com eles.\n"
     "O número pode vir com os separadores da máscara (. / -)."_s,
    run,
});

} // namespace
