/*
 * Shows a frameless start-up window with a painted banner and one line of status text. frmStatus
 * creates the shared window on first use and registers its deletion with Qt, so it must be called
 * after the QApplication exists. ShowMessage then drives the window: text shows or updates it, and
 * an empty text hides it.
 */
#include "vireo/domain/TfrmStatus.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

// QPointer falls back to null when the widget is destroyed, so frmStatus can build a new one and
// destroyStatus never deletes twice.
QPointer<TfrmStatus> g_status;

void destroyStatus()
{
    delete g_status.data();
}

QPixmap banner()
{
    QPixmap pixmap(360, 72);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, pixmap.width(), 0);
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    gradient.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(pixmap.rect(), gradient);
    QFont font = p.font();
    font.setPointSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u"Vireo"_s);
    return pixmap;
}

} // namespace

TfrmStatus::TfrmStatus(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(u"frmStatus"_s);
    setWindowTitle(u"MERV"_s);

    m_picture = new QLabel(this);
    m_picture->setObjectName(u"imgStatus"_s);
    m_picture->setPixmap(banner());
    m_picture->setAlignment(Qt::AlignCenter);

    m_line = new QLabel(u"Inicializando..."_s, this);
    m_line->setObjectName(u"lblStatus"_s);
    QFont bold = m_line->font();
    bold.setBold(true);
    m_line->setFont(bold);
    m_line->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(m_picture);
    layout->addWidget(m_line);
}

void TfrmStatus::ShowMessage(const QString &text)
{
    // Hiding leaves the last line in place, so text() still returns it.
    if (text.isEmpty()) {
        hide();
        return;
    }
    m_line->setText(text);
    // Size and position are set only as the window appears; new text in a visible window does not
    // recentre it.
    if (!isVisible()) {
        adjustSize();
        centre();
        show();
    }
    // Paints at once, without waiting for the event loop, which may not run during start-up work.
    repaint();
}

QString TfrmStatus::text() const
{
    return m_line->text();
}

void TfrmStatus::centre()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

TfrmStatus *frmStatus()
{
    if (!g_status) {
        g_status = new TfrmStatus();
        // The widget must go before the application's last parts do.
        qAddPostRoutine(destroyStatus);
    }
    return g_status;
}

} // namespace vireo::domain
