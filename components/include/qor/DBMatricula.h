#pragma once

#include "qor/MatriculaEdit.h"

namespace vireo::db {
class DataSource;
class Field;
} // namespace vireo::db

namespace vireo::ui {
class FieldDataLink;
}

namespace qor {

// A registration-number edit bound to a column: it shows the column's number through the
// kind's mask, typing puts the data set into edit mode, and leaving it validates the number
// and writes the digits (no mask literals) into the column. An invalid number keeps the
// focus here and writes nothing; the message is left in Mensagem for the form's handler of
// exited(). Esc brings the column's value back. The edit is read-only while the data set
// cannot be changed.
class TDBMatricula : public TMatriculaEdit
{
    Q_OBJECT
public:
    explicit TDBMatricula(QWidget *parent = nullptr);

    vireo::db::DataSource *DataSource() const;
    void setDataSource(vireo::db::DataSource *source);
    QString DataField() const;
    void setDataField(const QString &name);
    // The bound column while its data set is open, else null.
    vireo::db::Field *Field() const;
    vireo::ui::FieldDataLink *DataLink() const { return m_link; }

    // Switches the mask and shows the same number through it.
    void setTpMatricula(TTipo tipo);

protected:
    void DoExit() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void mostraCampo();
    void gravaCampo();
    void atualizaSomenteLeitura();
    // Whether the user could change the value here (so taking the focus back helps).
    bool podeCorrigir() const;

    vireo::ui::FieldDataLink *m_link;
};

} // namespace qor
