/*
 * Shows a frameless dialog with a product picture, a fixed-height panel in which a block of text
 * rolls upward, a version label and an OK button. The constructor prepares the timer without
 * starting it; showing the dialog starts the movement and hiding it stops it. The text's position
 * is kept in m_offset, the label's top edge inside the panel.
 */
#include "vireo/host/TfrmSobre.h"

#include "vireo/host/HostImages.h"
#include "vireo/host/ProductPicture.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::host {

QStringList TfrmSobre::scrollingLines()
{
    return {
        u"O VireoPref é uma ferramenta que está sendo oferecida a todas Prefeituras"_s,
        u"Municipais e Administrações Regionais, sem nenhum ônus para as mesmas. "_s,
        u"Possibilitará a modernização de parte de seus serviços, prestado, além de:"_s,
        QString(),
        u"    -Informatizar o cadastro de obras do município;"_s,
        u"    -Informatizar a emissão de Alvarás e Habite-se;"_s,
        u"    -Criar um banco de dados dos contribuintes do IPTU;"_s,
        u"    -Aumentar a arrecadação de taxas de serviços;"_s,
        u"    -Aumentar a arrecadação municipal do IPTU;"_s,
        u"    -Possibilitar controle e Gerenciamento de obras;"_s,
        u"    -Gerar de forma simples o Relatório de Alvará e Habite-se para o KELM;"_s,
        u"    -Encaminhar o Relatório via Internet;"_s,
        u"    -Economia tributária evitando ser multado pelo descumprimento dessa "_s,
        u"      obrigação junto ao KELM;"_s,
        u"    -Inclusão digital dos serviços do município; "_s,
        u"    -Possibilitar melhor Planejamento urbano do Município."_s,
    };
}

TfrmSobre::TfrmSobre(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"frmSobre"_s);
    setWindowTitle(u"Sobre"_s);
    // Qt style sheets write the :: of a namespaced class as --, so this selector must follow any
    // rename of the class or its namespace.
    setStyleSheet(u"vireo--host--TfrmSobre { border: 1px solid #000080; background: white; }"_s);

    auto *outer = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setObjectName(u"imgProduto"_s);
    picture->setPixmap(QPixmap::fromImage(ProductPicture::render(ProductPicture::DesignSize, devicePixelRatioF())));
    picture->setAlignment(Qt::AlignCenter);
    outer->addWidget(picture);

    auto *frame = new QFrame(this);
    frame->setObjectName(u"pnlTexto"_s);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setFixedHeight(110);
    pnlTexto = frame;
    // The label is a child of the frame but in no layout, since a layout would undo the moves made
    // by scroll().
    lblTexto = new QLabel(frame);
    lblTexto->setObjectName(u"lblTexto"_s);
    QFont mono = lblTexto->font();
    mono.setPointSize(8);
    lblTexto->setFont(mono);
    lblTexto->setTextFormat(Qt::PlainText);
    lblTexto->setText(scrollingLines().join(u'\n'));
    // Must follow the font and the text: no layout sizes the label, and scroll() relies on its
    // height, the dialog width on its width.
    lblTexto->adjustSize();
    outer->addWidget(frame);

    auto *bottom = new QHBoxLayout;
    lblVersao = new QLabel(this);
    lblVersao->setObjectName(u"lblVersao"_s);
    lblVersao->setCursor(Qt::PointingHandCursor);
    lblVersao->installEventFilter(this);
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    bottom->addWidget(lblVersao, 1);
    bottom->addWidget(btnOK);
    outer->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    m_timer = new QTimer(this);
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, &TfrmSobre::scroll);
    // A text 500 pixels wide gives a dialog of 540; up to 380 gives the minimum of 420.
    setFixedWidth(qMax(420, lblTexto->width() + 40));
}

void TfrmSobre::setVersion(const QString &fileVersion) { lblVersao->setText(u"Versão "_s + fileVersion); }

void TfrmSobre::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts over with the text just below the panel's visible area, at offset 110
    // for the fixed height set above.
    m_offset = pnlTexto->height();
    lblTexto->move(6, m_offset);
    m_timer->start();
}

void TfrmSobre::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QDialog::hideEvent(event);
}

void TfrmSobre::scroll()
{
    // Up one pixel at a time; the text comes in again from below once it has gone.
    --m_offset;
    // With a label 200 pixels tall, offset -200 already hides it; the next tick makes -201, which
    // jumps back to 110.
    if (m_offset < -lblTexto->height())
        m_offset = pnlTexto->height();
    lblTexto->move(6, m_offset);
}

bool TfrmSobre::eventFilter(QObject *watched, QEvent *event)
{
    // QLabel has no clicked signal, so the release is caught here; any mouse button counts.
    if (watched == lblVersao && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vireo::host
