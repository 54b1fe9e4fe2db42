#pragma once

#include "qor/DBLinkedEdit.h"
#include "qor/MatriculaEdit.h"

namespace qor {

// A registration-number edit bound to a column: it shows the column's number through the
// kind's mask, typing puts the data set into edit mode, and leaving it validates the number
// and writes the digits (no mask literals) into the column. An invalid number keeps the
// focus here and writes nothing; the message is left in Mensagem for the form's handler of
// exited(). Esc brings the column's value back. The edit is read-only while the data set
// cannot be changed.
class TDBMatricula : public DBLinkedEdit<TMatriculaEdit>
{
    Q_OBJECT
public:
    explicit TDBMatricula(QWidget *parent = nullptr);

    // Switches the mask and shows the same number through it.
    void setTpMatricula(TTipo tipo);

protected:
    void DoExit() override;

private:
    void mostraCampo() override;
    bool podeGravar() override { return ValidaValor(); }
    QString valorParaGravar() const override { return Digitos(); }
};

} // namespace qor
