#pragma once

#include "qor/CritMatricula.h"

#include <QLineEdit>

namespace qor {

// A masked edit for a CNPJ, CEI or CPF. The value is the digits only, without the mask's
// literals. Leaving the edit validates a non-empty value and leaves the checker's message in
// Mensagem (empty when valid); the owner reads it in its handler of exited() and decides
// what to show. The edit never shows a message nor changes the value itself.
//
// A data-aware edit derives from this one: it overrides DoExit() (validate with
// ValidaValor(), write the value or take the focus back, then emit exited()) and shows its
// column's text with setValue().
class TMatriculaEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMatriculaEdit(QWidget *parent = nullptr);

    TTipo TpMatricula() const { return m_tipo; }
    // Stores the kind and switches to its mask.
    void setTpMatricula(TTipo tipo);

    const QString &Mensagem() const { return m_mensagem; }

    // The digits when every position is filled, else empty: a partly typed number is not a
    // number, and a hole must not close up into a different one.
    QString Value() const;
    // The digits typed so far, in order (what the exit validation checks).
    QString Digitos() const;
    // Shows a number (digits; other characters are dropped).
    void setValue(const QString &digitos);

    // Validates as leaving the edit does, without the exit event: clears Mensagem, and when
    // digits were typed checks them and keeps the checker's message. True when valid or empty.
    bool ValidaValor();

    // Qt's input mask of a kind: required digits, literals shown but not kept, blanks in the
    // unfilled positions.
    static QString InputMask(TTipo tipo);

signals:
    // Raised after the exit validation, with Mensagem set.
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    // What leaving the edit does: validate, then raise exited().
    virtual void DoExit();
    void setMensagem(const QString &mensagem) { m_mensagem = mensagem; }

private:
    TTipo m_tipo = TTipo::CNPJ;
    QString m_mensagem;
};

} // namespace qor
