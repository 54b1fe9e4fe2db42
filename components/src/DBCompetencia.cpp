#include "qor/DBCompetencia.h"

#include "DBEditKeys.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/ui/FieldDataLink.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qor {

TDBCompetencia::TDBCompetencia(QWidget *parent) : TCompetenciaEdit(parent), m_link(new vireo::ui::FieldDataLink(this))
{
    m_link->onRead = [this] { mostraCampo(); };
    m_link->onWrite = [this] { gravaCampo(); };
    m_link->onStateChanged = [this] { atualizaSomenteLeitura(); };
    dbedit::SegueEdicao(this, m_link);
    atualizaSomenteLeitura();
}

vireo::db::DataSource *TDBCompetencia::DataSource() const { return m_link->dataSource(); }
void TDBCompetencia::setDataSource(vireo::db::DataSource *source) { m_link->setDataSource(source); }
QString TDBCompetencia::DataField() const { return m_link->fieldName(); }
void TDBCompetencia::setDataField(const QString &name) { m_link->setFieldName(name); }
vireo::db::Field *TDBCompetencia::Field() const { return m_link->field(); }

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

void TDBCompetencia::gravaCampo()
{
    vireo::db::Field *f = m_link->field();
    if (!f)
        return;
    // Posting the row without leaving the edit must not store what the exit would refuse.
    if (!CritCompet())
        throw vireo::db::DataSetError(Mensagem());
    f->setText(ValorDoCampo());
}

void TDBCompetencia::atualizaSomenteLeitura() { QLineEdit::setReadOnly(!m_link->canModify()); }

bool TDBCompetencia::podeCorrigir() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus && m_link->canModify();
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

void TDBCompetencia::keyPressEvent(QKeyEvent *event)
{
    if (dbedit::TeclaTratada(event, m_link, this))
        return;
    TCompetenciaEdit::keyPressEvent(event);
}

void TDBCompetencia::focusInEvent(QFocusEvent *event)
{
    // The data set may have become read-only without telling (an access level changed).
    atualizaSomenteLeitura();
    TCompetenciaEdit::focusInEvent(event);
}

} // namespace qor
