/*
 * Shows the picture held in a bound field and lets the user replace it by paste or remove it by
 * cut, delete or menu. Two members carry the state together: the bytes that go to the field and
 * the image decoded from them for painting. Reading runs from the link's read callback into
 * showField. A change made through the control ends in change(), which asks the link for edit
 * mode, swaps both members and marks the link modified; the bytes reach the field when the link
 * runs its write callback.
 */
#include "vireo/ui/DBGraphicEdit.h"

#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {

// The picture the clipboard holds: an image, image bytes of a known format, or a copied
// picture file. Null when there is none.
QImage clipboardPicture()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return {};
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull())
            return image;
    }
    // Also reached when the clipboard claims an image but hands over a null one. Formats are tried
    // in the order offered, and the first that decodes wins.
    for (const QString &format : mime->formats()) {
        if (!format.startsWith(u"image/"))
            continue;
        const QImage image = QImage::fromData(mime->data(format));
        if (!image.isNull())
            return image;
    }
    if (mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        // Just a single local file counts: two copied picture files give no picture.
        if (urls.size() == 1 && urls.first().isLocalFile()) {
            QImageReader reader(urls.first().toLocalFile());
            // Applies the orientation stored in the file, so a photo taken sideways comes in
            // upright. A file that cannot be decoded gives a null image, which the caller takes as
            // no picture.
            reader.setAutoTransform(true);
            return reader.read();
        }
    }
    return {};
}

// Encodes into memory. Empty bytes are the sign that encoding failed, and setPicture tests for
// them.
QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

DBGraphicEdit::DBGraphicEdit(QWidget *parent) : QFrame(parent), DataAware(this)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_link->onRead = [this] { showField(); };
    // With no bytes the field gets a default-constructed value instead of an empty byte array.
    m_link->onWrite = [this] {
        if (db::Field *f = m_link->field())
            f->setValue(m_bytes.isEmpty() ? db::Value() : db::Value(m_bytes));
    };
    m_link->onStateChanged = [this] { update(); };
}

void DBGraphicEdit::setStretch(bool stretch)
{
    if (stretch == m_stretch)
        return;
    m_stretch = stretch;
    update();
}

// Stretching keeps the proportions: a 200x100 picture in a 100x100 area becomes 100x50, centred.
// Without it the picture keeps its own size and may be larger than the area; paintEvent clips what
// sticks out.
QRect DBGraphicEdit::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QRect area = contentsRect();
    const QSize size = m_stretch ? m_picture.size().scaled(area.size(), Qt::KeepAspectRatio) : m_picture.size();
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

void DBGraphicEdit::showField()
{
    const db::Field *f = m_link->field();
    // Bytes that do not decode stay in m_bytes while m_picture is null, so the field can have
    // content with nothing to paint. That is why clearPicture and the menu test both members.
    m_bytes = f && !f->isNull() ? f->value().toByteArray() : QByteArray();
    m_picture = m_bytes.isEmpty() ? QImage() : QImage::fromData(m_bytes);
    update();
}

// Asks for edit mode first, so a refusal leaves picture and bytes as they were. Both members are
// already new when the link is told of the change; an empty pair means the picture was cleared.
bool DBGraphicEdit::change(const QImage &picture, const QByteArray &bytes)
{
    if (!m_link->edit())
        return false;
    m_picture = picture;
    m_bytes = bytes;
    m_link->setModified();
    update();
    return true;
}

// A null picture is a request to clear. Any other is stored as PNG, whatever format it came from,
// and is encoded before edit mode is asked for, so a failed encoding changes nothing.
bool DBGraphicEdit::setPicture(const QImage &picture)
{
    if (picture.isNull())
        return clearPicture();
    if (!m_link->canChange())
        return false;
    const QByteArray bytes = pngBytes(picture);
    if (bytes.isEmpty()) {
        UiMessages::error(u"Não foi possível gravar a imagem."_s);
        return false;
    }
    return change(picture, bytes);
}

bool DBGraphicEdit::pasteFromClipboard()
{
    // A control that cannot change refuses quietly, as the other controls do.
    if (!m_link->canChange())
        return false;
    const QImage picture = clipboardPicture();
    if (picture.isNull()) {
        UiMessages::error(u"A área de transferência não contém uma imagem."_s);
        return false;
    }
    return setPicture(picture);
}

// Returns false when there is nothing to clear, without asking for edit mode on an empty field.
bool DBGraphicEdit::clearPicture()
{
    if (m_picture.isNull() && m_bytes.isEmpty())
        return false;
    return change(QImage(), QByteArray());
}

void DBGraphicEdit::copyToClipboard() const
{
    if (!m_picture.isNull())
        QGuiApplication::clipboard()->setImage(m_picture);
}

QSize DBGraphicEdit::sizeHint() const { return QSize(160, 120); }

void DBGraphicEdit::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Keeps the picture off the frame just painted. The focus rectangle is drawn last, so it lies
    // over the picture.
    painter.setClipRect(contentsRect());
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_picture);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = contentsRect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void DBGraphicEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
    } else if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
    } else if (event->matches(QKeySequence::Cut)) {
        // Tested before the copy, so that a cut which may not remove the picture leaves the
        // clipboard alone too.
        if (!m_picture.isNull() && m_link->canChange()) {
            copyToClipboard();
            clearPicture();
        }
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        clearPicture();
    } else if (event->key() == Qt::Key_Escape && m_link->keyPress(event)) {
        // the picture shown again
    } else {
        // Returns without accepting, so the base class decides whether the key travels on to the
        // parent.
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DBGraphicEdit::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    // The focus rectangle is part of paintEvent, so it stays on screen until a repaint.
    update();
    m_link->leave(event);
}

void DBGraphicEdit::contextMenuEvent(QContextMenuEvent *event)
{
    const bool canChange = m_link->canChange();
    const bool hasPicture = !m_picture.isNull();
    QMenu menu(this);
    QAction *cut = menu.addAction(u"Recortar"_s);
    cut->setEnabled(hasPicture && canChange);
    QAction *copy = menu.addAction(u"Copiar"_s);
    copy->setEnabled(hasPicture);
    QAction *paste = menu.addAction(u"Colar"_s);
    paste->setEnabled(canChange);
    menu.addSeparator();
    QAction *clear = menu.addAction(u"Limpar"_s);
    clear->setEnabled((hasPicture || !m_bytes.isEmpty()) && canChange);
    // Gives null when the menu is dismissed, which matches none of the actions below.
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == cut) {
        copyToClipboard();
        clearPicture();
    } else if (chosen == copy) {
        copyToClipboard();
    } else if (chosen == paste) {
        pasteFromClipboard();
    } else if (chosen == clear) {
        clearPicture();
    }
}

} // namespace vireo::ui
