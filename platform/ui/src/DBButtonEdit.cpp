/*
 * Adds a trailing button to a DBEdit and reports its use through buttonClicked(), whether by mouse
 * or by Ctrl+Enter.
 */
#include "vireo/ui/DBButtonEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {

QIcon ellipsisIcon(const QFont &font, const QColor &color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(color);
    QFont f = font;
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, u"..."_s);
    return QIcon(pm);
}

} // namespace

DBButtonEdit::DBButtonEdit(QWidget *parent) : DBEdit(parent)
{
    // The dots are drawn once, in the font and text colour of this moment; a later change of
    // palette does not redraw them.
    m_button = addAction(ellipsisIcon(font(), palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &DBButtonEdit::buttonClicked);
}

void DBButtonEdit::setButtonVisible(bool visible) { m_button->setVisible(visible); }

void DBButtonEdit::setButtonIcon(const QIcon &icon) { m_button->setIcon(icon); }

void DBButtonEdit::setButtonHint(const QString &hint) { m_button->setToolTip(hint); }

void DBButtonEdit::keyPressEvent(QKeyEvent *event)
{
    // Handled before DBEdit sees the key. With the button hidden, the key goes on to DBEdit like
    // any other.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)
        && m_button->isVisible()) {
        emit buttonClicked();
        event->accept();
        return;
    }
    DBEdit::keyPressEvent(event);
}

} // namespace vireo::ui
