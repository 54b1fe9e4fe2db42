#include "TfrmBkpRst.h"

#include "TNomeArquivoEdit.h"

#include "vireo/backup/CopiaBanco.h"
#include "vireo/backup/RestauracaoBanco.h"
#include "vireo/db/Session.h"
#include "vireo/domain/Paths.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxGuard.h"
#include "kvx/Messages.h"

#include "vireo/ui/ActionList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace vireo;

namespace {

const QString kPerguntaCopia = QStringLiteral(
    "ATENÇÃO.\r\rCertifique-se que nenhum usuário esteja utilizando o Sistema neste momento.\r\r"
    "Esta operação irá substituir os registros do banco de dados.\r"
    "O Sistema pode, neste momento, salvar uma cópia dos seus registros atuais para um arquivo.\r\r"
    "Você deseja que esta cópia seja executada?");

// Keeps the window painted while the work runs; clicks and keys wait until it ends.
void processaEventos() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The failure and, on lines of its own, why.
QString comDetalhe(const QString &mensagem, const QString &detalhe)
{
    return detalhe.trimmed().isEmpty() ? mensagem : mensagem + QStringLiteral("\r\r") + detalhe.trimmed();
}

} // namespace

TfrmBkpRst::TfrmBkpRst(int modo, QWidget *parent) : kvx::KvxCustomViewForm(nullptr, parent), m_modo(modo)
{
    setObjectName(QStringLiteral("frmBkpRst"));
    setProperty("Tag", modo);

    grbArquivo = new QGroupBox(tbsMain);
    grbArquivo->setObjectName(QStringLiteral("grbArquivo"));
    auto *grupo = new QVBoxLayout(grbArquivo);
    lfsArquivo = new TNomeArquivoEdit(TNomeArquivoEdit::Tipo::Salvar, QStringLiteral("Salvar cópia como"), grbArquivo);
    lfsArquivo->setObjectName(QStringLiteral("lfsArquivo"));
    lfoArquivo = new TNomeArquivoEdit(TNomeArquivoEdit::Tipo::Abrir, QStringLiteral("Selecione um arquivo de restauração"),
                                      grbArquivo);
    lfoArquivo->setObjectName(QStringLiteral("lfoArquivo"));
    grupo->addWidget(lfsArquivo);
    grupo->addWidget(lfoArquivo);
    auto *margem = new QWidget(tbsMain);
    auto *margemLayout = new QVBoxLayout(margem);
    margemLayout->setContentsMargins(12, 12, 12, 4);
    margemLayout->addWidget(grbArquivo);
    insertIntoPage(tbsMain, margem);

    lblMsg = new QLabel(tbsMain);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setContentsMargins(14, 4, 12, 4);
    insertIntoPage(tbsMain, lblMsg);
    ProgressBar = new QProgressBar(tbsMain);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    auto *barra = new QWidget(tbsMain);
    auto *barraLayout = new QVBoxLayout(barra);
    barraLayout->setContentsMargins(12, 0, 12, 12);
    barraLayout->addWidget(ProgressBar);
    insertIntoPage(tbsMain, barra);

    actlBkpRst = new ui::ActionList(this);
    actlBkpRst->setObjectName(QStringLiteral("actlBkpRst"));
    actlBkpRst->setImages({style()->standardIcon(QStyle::SP_DialogApplyButton), style()->standardIcon(QStyle::SP_DialogCloseButton)});
    ui::ActionList::Spec executa;
    executa.name = QStringLiteral("actConfirma");
    executa.caption = QStringLiteral("Confirma");
    executa.imageIndex = 0;
    actConfirma = actlBkpRst->add(executa);
    ui::ActionList::Spec fecha;
    fecha.name = QStringLiteral("actClose");
    fecha.caption = QStringLiteral("Sair");
    fecha.hint = QStringLiteral("Sair");
    fecha.imageIndex = 1;
    actClose = actlBkpRst->add(fecha);
    connect(actConfirma, &QAction::triggered, this, [this] { confirma(); });
    connect(actClose, &QAction::triggered, this, [this] {
        if (!m_ocupado)
            CloseView();
    });
    actlBkpRst->setOnUpdate([this] { atualizaAcoes(); });

    auto *toolbar = new QFrame(tbsMain);
    toolbar->setObjectName(QStringLiteral("tlbBkpRst"));
    toolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(2, 2, 2, 2);
    tl->setSpacing(0);
    for (QAction *a : {actConfirma, actClose}) {
        auto *b = new kvx::KvxActionButton(toolbar);
        b->setObjectName(QStringLiteral("tbt") + a->objectName().mid(3));
        b->setAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tl->addWidget(b);
    }
    tl->addStretch(1);
    setPageToolbar(tbsMain, toolbar);

    connect(lfsArquivo, &TNomeArquivoEdit::fileNameChanged, actlBkpRst, &ui::ActionList::update);
    connect(lfoArquivo, &TNomeArquivoEdit::fileNameChanged, actlBkpRst, &ui::ActionList::update);
}

void TfrmBkpRst::kvxViewFormShow()
{
    const bool copia = m_modo == Copia;
    pnlTitle->setText(copia ? QStringLiteral("Cópia de Segurança") : QStringLiteral("Restauração da Cópia de Segurança"));
    QPalette p = pnlTitle->palette();
    p.setColor(QPalette::Window, copia ? QColor(55, 89, 56) : QColor(Qt::red));
    pnlTitle->setPalette(p);
    actConfirma->setToolTip(copia ? QStringLiteral("Executa Cópia de Segurança do BD.")
                                  : QStringLiteral("Executa Restauração da Cópia de Segurança do BD."));
    grbArquivo->setTitle(copia ? QStringLiteral("Nome do arquivo para salvar sua Cópia de Segurança")
                               : QStringLiteral("Selecione o arquivo que contém a sua Cópia de Segurança"));
    lfsArquivo->setVisible(copia);
    lfoArquivo->setVisible(!copia);
    lblMsg->clear();
}

void TfrmBkpRst::atualizaAcoes()
{
    if (m_modo == Copia) {
        actConfirma->setEnabled(!m_ocupado && !lfsArquivo->FileName().isEmpty());
        actConfirma->setToolTip(QStringLiteral("Executa Cópia"));
    } else {
        const QString nome = lfoArquivo->FileName();
        actConfirma->setEnabled(!m_ocupado && !nome.isEmpty() && QFileInfo(nome).isFile());
        actConfirma->setToolTip(QStringLiteral("Executa Restauração"));
    }
    actClose->setEnabled(!m_ocupado);
}

void TfrmBkpRst::FormCloseQuery(bool &canClose)
{
    // A log-off must not free the page under a running copy or restore.
    if (m_ocupado)
        canClose = false;
    else
        kvx::KvxCustomViewForm::FormCloseQuery(canClose);
}

void TfrmBkpRst::confirma()
{
    if (m_ocupado)
        return;
    m_ocupado = true;
    atualizaAcoes();
    kvx::RunGuarded([this] {
        if (m_modo == Copia)
            copia();
        else
            restaura();
    });
    m_ocupado = false;
    limpa();
    actlBkpRst->update();
}

void TfrmBkpRst::limpa()
{
    lblMsg->clear();
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    lfsArquivo->setFileName(QString());
    lfoArquivo->setFileName(QString());
}

namespace {

backup::EventosBackup eventosDaJanela(QLabel *lblMsg, QProgressBar *bar)
{
    backup::EventosBackup ev;
    ev.status = [lblMsg](const QString &texto) { lblMsg->setText(texto); };
    ev.progresso = [bar](qint64 feitas, qint64 total) {
        if (total <= 0 && feitas == 0) {
            bar->setRange(0, 100);
            bar->setValue(0);
            return;
        }
        const int maximo = int(std::min<qint64>(std::max<qint64>(total, feitas), std::numeric_limits<int>::max()));
        if (bar->maximum() != maximo)
            bar->setRange(0, maximo);
        bar->setValue(int(std::min<qint64>(feitas, maximo)));
    };
    ev.processaEventos = processaEventos;
    ev.pergunta = [](backup::Pergunta, const QString &texto) { return kvx::ShowConfirmation(texto) == kvx::mrYes; };
    return ev;
}

} // namespace

void TfrmBkpRst::copia()
{
    db::Database db = db::Session::first();
    const backup::ResultadoCopia r = backup::CopiaBanco(db, eventosDaJanela(lblMsg, ProgressBar)).copia(lfsArquivo->FileName());
    if (r.sucesso)
        kvx::ShowMessage(QStringLiteral("Cópia gerada."));
    else
        kvx::ShowError(comDetalhe(QStringLiteral("Falha na Cópia."), r.detalhe));
}

void TfrmBkpRst::restaura()
{
    db::Database db = db::Session::first();
    backup::OpcoesRestauracao opcoes;
    const QString pasta = domain::VireoLib::AppPath() + QStringLiteral("Backup");
    if (kvx::ShowConfirmation(kPerguntaCopia) == kvx::mrYes)
        opcoes.pastaCopiaAutomatica = pasta;
    const backup::ResultadoRestauracao r =
        backup::RestauracaoBanco(db, eventosDaJanela(lblMsg, ProgressBar)).restaura(lfoArquivo->FileName(), opcoes);
    if (r.cancelado)
        return;
    if (!r.sucesso) {
        kvx::ShowError(comDetalhe(r.mensagem, r.detalhe));
        return;
    }
    kvx::ShowMessage(r.mensagem);
    if (!r.copiaAutomatica.isEmpty()) {
        m_nomeCopiaAutomatica = QFileInfo(r.copiaAutomatica).fileName();
        kvx::ShowMessage(QStringLiteral("O Sistema criou o arquivo ") + m_nomeCopiaAutomatica + QStringLiteral(", na pasta:")
                         + u'\r' + QDir::toNativeSeparators(pasta));
    }
}
