#include "vireo/host/TfrmSobre.h"

#include "vireo/host/HostImages.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vireo::host {

QStringList TfrmSobre::scrollingLines()
{
    return {
        QStringLiteral("O VireoPref é uma ferramenta que está sendo oferecida a todas Prefeituras"),
        QStringLiteral("Municipais e Administrações Regionais, sem nenhum ônus para as mesmas. "),
        QStringLiteral("Possibilitará a modernização de parte de seus serviços, prestado, além de:"),
        QString(),
        QStringLiteral("    -Informatizar o cadastro de obras do município;"),
        QStringLiteral("    -Informatizar a emissão de Alvarás e Habite-se;"),
        QStringLiteral("    -Criar um banco de dados dos contribuintes do IPTU;"),
        QStringLiteral("    -Aumentar a arrecadação de taxas de serviços;"),
        QStringLiteral("    -Aumentar a arrecadação municipal do IPTU;"),
        QStringLiteral("    -Possibilitar controle e Gerenciamento de obras;"),
        QStringLiteral("    -Gerar de forma simples o Relatório de Alvará e Habite-se para o KELM;"),
        QStringLiteral("    -Encaminhar o Relatório via Internet;"),
        QStringLiteral("    -Economia tributária evitando ser multado pelo descumprimento dessa "),
        QStringLiteral("      obrigação junto ao KELM;"),
        QStringLiteral("    -Inclusão digital dos serviços do município; "),
        QStringLiteral("    -Possibilitar melhor Planejamento urbano do Município."),
    };
}

TfrmSobre::TfrmSobre(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    setStyleSheet(QStringLiteral("vireo--host--TfrmSobre { border: 1px solid #000080; background: white; }"));

    auto *outer = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgProduto"));
    picture->setPixmap(QPixmap::fromImage(HostImages::productPicture()));
    picture->setAlignment(Qt::AlignCenter);
    outer->addWidget(picture);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("pnlTexto"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setFixedHeight(110);
    pnlTexto = frame;
    lblTexto = new QLabel(frame);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    QFont mono = lblTexto->font();
    mono.setPointSize(8);
    lblTexto->setFont(mono);
    lblTexto->setTextFormat(Qt::PlainText);
    lblTexto->setText(scrollingLines().join(u'\n'));
    lblTexto->adjustSize();
    outer->addWidget(frame);

    auto *bottom = new QHBoxLayout;
    lblVersao = new QLabel(this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setCursor(Qt::PointingHandCursor);
    lblVersao->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    bottom->addWidget(lblVersao, 1);
    bottom->addWidget(btnOK);
    outer->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    m_timer = new QTimer(this);
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, &TfrmSobre::scroll);
    setFixedWidth(qMax(420, lblTexto->width() + 40));
}

void TfrmSobre::setVersion(const QString &fileVersion) { lblVersao->setText(QStringLiteral("Versão ") + fileVersion); }

void TfrmSobre::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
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
    if (m_offset < -lblTexto->height())
        m_offset = pnlTexto->height();
    lblTexto->move(6, m_offset);
}

bool TfrmSobre::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblVersao && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vireo::host
