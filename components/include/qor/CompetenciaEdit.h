#pragma once

#include "qor/Competencia.h"

#include <QDate>
#include <QLineEdit>

#include <functional>

namespace qor {

// A masked edit for a competência (MM/AAAA or MM/AA). It keeps the formatted text, month,
// year and sort key up to date while typing, and validates on leaving (CritCompet), keeping
// the message for its owner, who reads it in its handler of exited(): the edit shows
// nothing itself.
//
// A data-aware edit derives from this one: it overrides DoExit() and converts between its
// column and the digits with CompetenciaDoCampo / CompetenciaParaCampo.
class TCompetenciaEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCompetenciaEdit(QWidget *parent = nullptr);

    TYearDigitsOptions YearDigits() const { return m_anos; }
    void setYearDigits(TYearDigitsOptions anos);
    bool Allow13() const { return m_allow13; }
    void setAllow13(bool allow) { m_allow13 = allow; }
    // An empty value is refused ("Competência deve ser informada.").
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }

    const QString &TextoFormatado() const { return m_valores.Texto; }
    quint16 Mes() const { return m_valores.Mes; }
    quint16 Ano() const { return m_valores.Ano; }
    qint32 Chave() const { return m_valores.Chave; }
    const QString &Mensagem() const { return m_valores.Mensagem; }
    bool Invalido() const { return m_valores.Invalido(); }

    // The characters of the digit positions, a blank where nothing was typed (trailing
    // blanks dropped), and setting them.
    QString Digitos() const;
    void setDigitos(const QString &digitos);

    // Validates as leaving the edit does, without the exit event. True when valid.
    bool CritCompet();

    // Today's date for the "not after the current month" rule (tests set their own).
    void setRelogio(std::function<QDate()> hoje) { m_hoje = std::move(hoje); }

signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    virtual void DoExit();

private:
    void recalcula();

    TYearDigitsOptions m_anos = TYearDigitsOptions::Four;
    bool m_allow13 = false;
    bool m_required = false;
    Competencia m_valores;
    std::function<QDate()> m_hoje = [] { return QDate::currentDate(); };
};

} // namespace qor
