#pragma once

#include "kvx/KvxdxDBEdit.h"

// An area editor: one decimal separator at most, a click takes an area from the clipboard,
// and leaving it puts the text into two-decimal form.
class TAreaEdit : public kvx::KvxdxDBEdit
{
    Q_OBJECT

public:
    explicit TAreaEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QChar separador() const;
};
