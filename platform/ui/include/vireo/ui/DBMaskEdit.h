#pragma once

#include "vireo/ui/DBEdit.h"
#include "vireo/ui/EditMask.h"

namespace vireo::ui {

// A DBEdit with an edit mask in the desktop platform's notation ("99\.999\.999\/9999\-99;0; ").
// The field gets only what was typed (or the literals too, as the mask says); an edit left
// blank writes null; a partly filled one is refused until it is complete or abandoned with Esc.
class DBMaskEdit : public DBEdit
{
    Q_OBJECT

public:
    explicit DBMaskEdit(QWidget *parent = nullptr);

    const EditMask &editMask() const { return m_mask; }
    void setEditMask(const QString &mask);

    // The value the field would get from the text shown now.
    QString value() const;

protected:
    void showField() override;
    void writeField() override;

private:
    EditMask m_mask;
};

} // namespace vireo::ui
