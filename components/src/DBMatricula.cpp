/*
 * An edit for registration numbers bound to a database column: mostraCampo fills it from the
 * field, and DoExit validates the number before committing it through m_link.
 */
#include "qor/DBMatricula.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/ui/FieldDataLink.h"

namespace qor {

TDBMatricula::TDBMatricula(QWidget *parent) : DBLinkedEdit(parent) {}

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

void TDBMatricula::DoExit()
{
    if (ValidaValor()) {
        setTpMatricula(TpMatricula());
        // Committing needs edit mode; a modified text without it is put back instead.
        if (m_link->isEditing())
            m_link->commit();
        else if (m_link->isModified())
            m_link->reset();
    } else if (podeCorrigir()) {
        setFocus(Qt::OtherFocusReason);
    }
    // Emitted after a failed validation too, so listeners cannot take it as a sign of a valid
    // number.
    emit exited();
}

} // namespace qor
