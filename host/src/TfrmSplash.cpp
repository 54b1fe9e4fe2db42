/*
 * Shows a splash picture with a waiting message while the default printer is checked. The first
 * showing schedules checkPrinter(), which closes the dialog if the printer is online and otherwise
 * replaces the message and leaves the dialog open. From then on a click or a key can dismiss it;
 * m_checked holds back those ways out until the check has begun.
 */
#include "vireo/host/TfrmSplash.h"

#include "vireo/domain/PrinterStatus.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/StartupRules.h"
#include "vireo/host/THotForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vireo::host {

QString TfrmSplash::waitText() { return u"Aguarde.\r\nVerificando impressoras..."_s; }

QString TfrmSplash::printerOfflineText()
{
    return u"A Impressora padrão está desconectada ou não foi possível estabelecer comunicação."_s;
}

TfrmSplash::TfrmSplash(QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(u"frmSplash"_s);
    // Tools that find windows by their title find this one too.
    setWindowTitle(StartupRules::applicationTitle());
    setAttribute(Qt::WA_TranslucentBackground, false);

    HotForm = new THotForm(this);
    HotForm->Picture = HostImages::splashPicture();
    HotForm->MaskForm = HostImages::splashMask();
    HotForm->MaskPicture = HostImages::splashHotPicture();
    HotForm->KeyColor = Qt::white;
    HotForm->Tolerance = Qt::black;
    HotForm->HotCursor = Qt::PointingHandCursor;
    HotForm->HotSpots = {{QRect(40, 40, 110, 90), u"Sistema Vireo Módulo Prefeitura"_s, Qt::PointingHandCursor}};
    HotForm->HotAreasOnly = true;
    HotForm->apply();
    connect(HotForm, &THotForm::spotClicked, this, [this] {
        if (m_checked)
            accept();
    });

    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(u"lblMensagem"_s);
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    QPalette p = lblMensagem->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblMensagem->setPalette(p);
    QFont f = lblMensagem->font();
    f.setBold(true);
    lblMensagem->setFont(f);
    // Placed by hand once, with 40 pixels free on either side: a dialog 400 wide gives a label 320
    // wide.
    lblMensagem->setGeometry(40, 150, width() - 80, 70);
    lblMensagem->installEventFilter(this);
    setText(waitText());
}

void TfrmSplash::setText(const QString &text)
{
    // m_text keeps the text as passed, with its \r\n breaks; only the copy for the label is
    // changed to plain \n.
    m_text = text;
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    lblMensagem->setText(shown);
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_timerStarted) {
        m_timerStarted = true;
        // The short delay returns control to the event loop, so the splash can be painted before
        // the check runs on the same thread. m_timerStarted keeps a second showing from scheduling
        // it again.
        QTimer::singleShot(20, this, &TfrmSplash::checkPrinter);
    }
}

void TfrmSplash::checkPrinter()
{
    if (m_checked)
        return;
    // Set before the query, so a repeated call returns at once.
    m_checked = true;
    if (domain::VireoLib::Impressora_Online()) {
        accept();
        return;
    }
    setText(printerOfflineText());
}

void TfrmSplash::mousePressEvent(QMouseEvent *event)
{
    if (m_checked)
        accept();
    QDialog::mousePressEvent(event);
}

void TfrmSplash::keyPressEvent(QKeyEvent *event)
{
    // Enter or Esc dismiss the picture once the printer was checked; Esc does not skip the
    // check.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        if (m_checked)
            accept();
        // Skipping the base class matters for Esc, which QDialog would turn into a reject even
        // before the check.
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // Before the check, a press on the message falls through to the base class and closes nothing.
    if (watched == lblMensagem && event->type() == QEvent::MouseButtonPress && m_checked) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vireo::host
