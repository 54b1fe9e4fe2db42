#pragma once

#include <QString>

namespace qor {

// The kind of registration number an edit holds.
enum class TTipo { CNPJ, CEI, CPF };

// Validates Brazilian registration numbers (CNPJ, CPF, CEI) and computes their check digits.
// Numbers are text of decimal digits; validation trims surrounding blanks first.
class TCritMatricula
{
public:
    // Each Crit operation clears Mensagem, returns true when the number is valid and leaves
    // the reason in Mensagem otherwise. They never throw.
    bool CritCNPJ(const QString &numero);
    bool CritCpf(const QString &numero);
    bool CritCei(const QString &numero);
    bool Crit(TTipo tipo, const QString &numero);

    // The check digits of a base of exactly 12 (CNPJ), 9 (CPF) or 11 (CEI) digits; empty
    // when the base is not that many digits.
    static QString CalcCNPJ(const QString &base);
    static QString CalcCpf(const QString &base);
    static QString CalcCei(const QString &base);
    static QString Calc(TTipo tipo, const QString &base);

    // Digits of a full number of the kind, and how many of them are check digits.
    static int Tamanho(TTipo tipo);
    static int TamanhoDV(TTipo tipo);
    // The display form, e.g. "99.999.999/9999-99".
    static QString Mascara(TTipo tipo);
    static QString NomeTipo(TTipo tipo);

    const QString &Mensagem() const { return m_mensagem; }

private:
    bool falha(const QString &mensagem);
    QString m_mensagem;
};

} // namespace qor
