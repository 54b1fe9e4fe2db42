#pragma once

#include "vireo/ui/DataAware.h"

#include <QByteArray>
#include <QFrame>
#include <QImage>

namespace vireo::ui {

// A picture held in a binary field, in any format the image readers know. Ctrl+V pastes a
// picture from the clipboard (stored as PNG), Delete clears it, Ctrl+C copies it and Ctrl+X
// cuts it, Esc brings the field's picture back; as with the other controls, a change puts the
// data set into edit mode and is written when the control is left or the row is posted.
class DBGraphicEdit : public QFrame, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)

public:
    explicit DBGraphicEdit(QWidget *parent = nullptr);

    // On: the picture is scaled to fill the control, keeping its proportions. Off: it is
    // shown at its own size, centred.
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    bool isReadOnly() const { return m_link->isReadOnly(); }
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

    // What is shown: the field's picture, or the one pasted and not yet written. Null when
    // there is none, or when the field holds something that is not a picture.
    const QImage &picture() const { return m_picture; }
    // Where the picture is drawn, inside the frame.
    QRect pictureRect() const;

    // As the keys do. False when nothing changed (no picture to paste, a data set that
    // cannot change).
    bool pasteFromClipboard();
    bool clearPicture();
    void copyToClipboard() const;
    // A new picture, as if pasted.
    bool setPicture(const QImage &picture);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showField();
    // Puts a new value in the control; false when the data set stays out of edit mode.
    bool change(const QImage &picture, const QByteArray &bytes);

    QImage m_picture;
    QByteArray m_bytes; // the picture as stored (PNG once pasted)
    bool m_stretch = true;
};

} // namespace vireo::ui
