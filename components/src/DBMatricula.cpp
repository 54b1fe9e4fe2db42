#include "qor/DBMatricula.h"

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

TDBMatricula::TDBMatricula(QWidget *parent) : TMatriculaEdit(parent), m_link(new vireo::ui::FieldDataLink(this))
{
    m_link->onRead = [this] { mostraCampo(); };
    m_link->onWrite = [this] { gravaCampo(); };
    m_link->onStateChanged = [this] { atualizaSomenteLeitura(); };
    dbedit::SegueEdicao(this, m_link);
    atualizaSomenteLeitura();
}

vireo::db::DataSource *TDBMatricula::DataSource() const { return m_link->dataSource(); }
void TDBMatricula::setDataSource(vireo::db::DataSource *source) { m_link->setDataSource(source); }
QString TDBMatricula::DataField() const { return m_link->fieldName(); }
void TDBMatricula::setDataField(const QString &name) { m_link->setFieldName(name); }
vireo::db::Field *TDBMatricula::Field() const { return m_link->field(); }

void TDBMatricula::setTpMatricula(TTipo tipo)
{
    // A new mask would re-fit the old text, literals included, into other positions.
    const QString digitos = Digitos();
    TMatriculaEdit::setTpMatricula(tipo);
    setValue(digitos);
}

void TDBMatricula::mostraCampo()
{
    const vireo::db::Field *f = m_link->field();
    setValue(f ? f->displayText() : QString());
}

void TDBMatricula::gravaCampo()
{
    vireo::db::Field *f = m_link->field();
    if (!f)
        return;
    // Posting the row without leaving the edit must not store a number the exit would refuse.
    if (!ValidaValor())
        throw vireo::db::DataSetError(Mensagem());
    f->setText(Digitos());
}

void TDBMatricula::atualizaSomenteLeitura() { QLineEdit::setReadOnly(!m_link->canModify()); }

bool TDBMatricula::podeCorrigir() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus && m_link->canModify();
}

void TDBMatricula::DoExit()
{
    if (ValidaValor()) {
        setTpMatricula(TpMatricula());
        if (m_link->isEditing())
            m_link->commit();
        else if (m_link->isModified())
            m_link->reset();
    } else if (podeCorrigir()) {
        setFocus(Qt::OtherFocusReason);
    }
    emit exited();
}

void TDBMatricula::keyPressEvent(QKeyEvent *event)
{
    if (dbedit::TeclaTratada(event, m_link, this))
        return;
    TMatriculaEdit::keyPressEvent(event);
}

void TDBMatricula::focusInEvent(QFocusEvent *event)
{
    // The data set may have become read-only without telling (an access level changed).
    atualizaSomenteLeitura();
    TMatriculaEdit::focusInEvent(event);
}

} // namespace qor
