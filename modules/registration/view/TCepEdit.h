#pragma once

#include "kvx/KvxdxDBEdit.h"

#include <functional>

// The CEP editor of an address: digits only; the view is told when the editor is entered and,
// once what was typed is in the field, when it is left.
class TCepEdit : public kvx::KvxdxDBEdit
{
    Q_OBJECT

public:
    explicit TCepEdit(QWidget *parent = nullptr);

    std::function<void(TCepEdit *)> onEnter;
    std::function<void(TCepEdit *)> onExit;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
