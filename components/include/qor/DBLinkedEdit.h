#pragma once

#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/ui/FieldDataLink.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace qor {

// The bound part of the registration-number and competência edits, on top of their unbound
// edit: the data source and column, and the link's rules for keys, Esc and edit mode. The edit
// is read-only while the data set cannot be changed. A subclass shows the column, says whether
// and what it writes, and decides what leaving does.
template<class Edit>
class DBLinkedEdit : public Edit
{
public:
    explicit DBLinkedEdit(QWidget *parent) : Edit(parent), m_link(new vireo::ui::FieldDataLink(this))
    {
        m_link->onRead = [this] { mostraCampo(); };
        m_link->onWrite = [this] { gravaCampo(); };
        m_link->onStateChanged = [this] { atualizaSomenteLeitura(); };
        m_link->onSelectAll = [this] { this->selectAll(); };
        QObject::connect(this, &QLineEdit::textEdited, m_link, &vireo::ui::FieldDataLink::controlEdited);
        atualizaSomenteLeitura();
    }

    vireo::db::DataSource *DataSource() const { return m_link->dataSource(); }
    void setDataSource(vireo::db::DataSource *source) { m_link->setDataSource(source); }
    QString DataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    // The bound column while its data set is open, else null.
    vireo::db::Field *Field() const { return m_link->field(); }
    vireo::ui::FieldDataLink *DataLink() const { return m_link; }

protected:
    // Shows the column's value (no column: nothing).
    virtual void mostraCampo() = 0;
    // Validates the value shown (the message left in Mensagem) and gives what the column gets.
    virtual bool podeGravar() = 0;
    virtual QString valorParaGravar() const = 0;

    // Whether the user could change the value here (so taking the focus back helps).
    bool podeCorrigir() const
    {
        return this->isVisible() && this->isEnabled() && this->focusPolicy() != Qt::NoFocus && m_link->canModify();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_link->keyPress(event))
            return;
        Edit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The data set may have become read-only without telling (an access level changed).
        atualizaSomenteLeitura();
        Edit::focusInEvent(event);
    }

    vireo::ui::FieldDataLink *const m_link;

private:
    void gravaCampo()
    {
        vireo::db::Field *f = m_link->field();
        if (!f)
            return;
        // Posting the row without leaving the edit must not store what the exit would refuse.
        if (!podeGravar())
            throw vireo::db::DataSetError(this->Mensagem());
        f->setText(valorParaGravar());
    }

    void atualizaSomenteLeitura() { this->QLineEdit::setReadOnly(!m_link->canModify()); }
};

} // namespace qor
