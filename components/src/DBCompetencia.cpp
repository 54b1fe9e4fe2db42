#include "qor/DBCompetencia.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/ui/FieldDataLink.h"

namespace qor {

TDBCompetencia::TDBCompetencia(QWidget *parent) : DBLinkedEdit(parent) {}

void TDBCompetencia::setMonthYearOrder(TMonthYearOrderOptions ordem)
{
    m_ordem = ordem;
    m_link->reset();
}

void TDBCompetencia::setYearDigits(TYearDigitsOptions anos)
{
    TCompetenciaEdit::setYearDigits(anos);
    m_link->reset();
}

QString TDBCompetencia::ValorDoCampo() const { return CompetenciaParaCampo(Digitos(), m_ordem); }

void TDBCompetencia::mostraCampo()
{
    const vireo::db::Field *f = m_link->field();
    setDigitos(f ? CompetenciaDoCampo(f->text().trimmed(), m_ordem, YearDigits()) : QString());
}

void TDBCompetencia::DoExit()
{
    if (!m_link->isEditing()) {
        // Passing through a row that is only being browsed checks nothing: the data set
        // enters edit mode at the first key, so nothing was typed.
        if (m_link->isModified())
            m_link->reset();
        emit exited();
        return;
    }
    const QString antes = Digitos();
    if (!CritCompet()) {
        if (podeCorrigir())
            setFocus(Qt::OtherFocusReason);
    } else {
        // Validation may have rewritten the digits (blanks as 0, a two-digit year widened).
        if (Digitos() != antes)
            m_link->setModified();
        if (m_link->commit())
            CritCompet(); // the column's text shown again: keep the validated values
    }
    emit exited();
}

} // namespace qor
