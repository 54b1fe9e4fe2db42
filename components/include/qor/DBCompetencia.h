#pragma once

#include "qor/DBLinkedEdit.h"
#include "qor/CompetenciaEdit.h"

namespace qor {

// A competência edit bound to a text column that holds the competência month first (MMAAAA,
// MonthYearOrder MY) or year first (AAAAMM, YM). Typing puts the data set into edit mode;
// leaving it while the data set is editing validates what was typed (an empty value too when
// Required) and writes it into the column in the column's order. An invalid value keeps the
// focus here and writes nothing; the message is left in Mensagem for the owner's handler of
// exited(). Esc brings the column's value back. The edit is read-only while the data set
// cannot be changed.
class TDBCompetencia : public DBLinkedEdit<TCompetenciaEdit>
{
    Q_OBJECT
public:
    explicit TDBCompetencia(QWidget *parent = nullptr);

    TMonthYearOrderOptions MonthYearOrder() const { return m_ordem; }
    void setMonthYearOrder(TMonthYearOrderOptions ordem);
    // Changes the mask and shows the column again through it.
    void setYearDigits(TYearDigitsOptions anos);

    // What the column gets from the value shown now (digits in the column's order).
    QString ValorDoCampo() const;

protected:
    void DoExit() override;

private:
    void mostraCampo() override;
    bool podeGravar() override { return CritCompet(); }
    QString valorParaGravar() const override { return ValorDoCampo(); }

    TMonthYearOrderOptions m_ordem = TMonthYearOrderOptions::MY;
};

} // namespace qor
