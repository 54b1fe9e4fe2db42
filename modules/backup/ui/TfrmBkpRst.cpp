/*
 * Runs a database copy or restore from one window, whose mode is fixed at construction and decides
 * which file field shows and what Confirma does. Confirma leads to confirma(), which marks the
 * window busy, calls copia() or restaura() and then clears the form whatever the outcome. The work
 * runs on the window's own thread and reports through callbacks that update the label and the bar,
 * pump events and ask questions. m_ocupado is the shared guard: while it is set, both actions are
 * disabled and closing is refused.
 */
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

using namespace Qt::StringLiterals;

using namespace vireo;

namespace {

const QString kPerguntaCopia = u"ATENÇÃO.\r\rCertifique-se que nenhum usuário esteja utilizando o Sistema neste momento.\r\r"
    "Esta operação irá substituir os registros do banco de dados.\r"
    "O Sistema pode, neste momento, salvar uma cópia dos seus registros atuais para um arquivo.\r\r"
    "Você deseja que esta cópia seja executada?"_s;

// Keeps the window painted while the work runs; clicks and keys wait until it ends.
void processaEventos() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The failure and, on lines of its own, why.
QString comDetalhe(const QString &mensagem, const QString &detalhe)
{
    // A detail that is empty or only spaces adds nothing, so the message does not end in blank
    // lines.
    return detalhe.trimmed().isEmpty() ? mensagem : mensagem + u"\r\r"_s + detalhe.trimmed();
}

} // namespace

// Builds the controls of both modes, the save field and the open field included; kvxViewFormShow()
// later shows the one that fits m_modo. The actions are made before the toolbar, whose buttons
// take them.
TfrmBkpRst::TfrmBkpRst(int modo, QWidget *parent) : kvx::KvxCustomViewForm(nullptr, parent), m_modo(modo)
{
    setObjectName(u"frmBkpRst"_s);
    setProperty("Tag", modo);

    grbArquivo = new QGroupBox(tbsMain);
    grbArquivo->setObjectName(u"grbArquivo"_s);
    auto *grupo = new QVBoxLayout(grbArquivo);
    lfsArquivo = new TNomeArquivoEdit(TNomeArquivoEdit::Tipo::Salvar, u"Salvar cópia como"_s, grbArquivo);
    lfsArquivo->setObjectName(u"lfsArquivo"_s);
    lfoArquivo = new TNomeArquivoEdit(TNomeArquivoEdit::Tipo::Abrir, u"Selecione um arquivo de restauração"_s,
                                      grbArquivo);
    lfoArquivo->setObjectName(u"lfoArquivo"_s);
    grupo->addWidget(lfsArquivo);
    grupo->addWidget(lfoArquivo);
    auto *margem = new QWidget(tbsMain);
    auto *margemLayout = new QVBoxLayout(margem);
    margemLayout->setContentsMargins(12, 12, 12, 4);
    margemLayout->addWidget(grbArquivo);
    insertIntoPage(tbsMain, margem);

    lblMsg = new QLabel(tbsMain);
    lblMsg->setObjectName(u"lblMsg"_s);
    lblMsg->setContentsMargins(14, 4, 12, 4);
    insertIntoPage(tbsMain, lblMsg);
    ProgressBar = new QProgressBar(tbsMain);
    ProgressBar->setObjectName(u"ProgressBar"_s);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    auto *barra = new QWidget(tbsMain);
    auto *barraLayout = new QVBoxLayout(barra);
    barraLayout->setContentsMargins(12, 0, 12, 12);
    barraLayout->addWidget(ProgressBar);
    insertIntoPage(tbsMain, barra);

    actlBkpRst = new ui::ActionList(this);
    actlBkpRst->setObjectName(u"actlBkpRst"_s);
    actlBkpRst->setImages({style()->standardIcon(QStyle::SP_DialogApplyButton), style()->standardIcon(QStyle::SP_DialogCloseButton)});
    ui::ActionList::Spec executa;
    executa.name = u"actConfirma"_s;
    executa.caption = u"Confirma"_s;
    executa.imageIndex = 0;
    actConfirma = actlBkpRst->add(executa);
    ui::ActionList::Spec fecha;
    fecha.name = u"actClose"_s;
    fecha.caption = u"Sair"_s;
    fecha.hint = u"Sair"_s;
    fecha.imageIndex = 1;
    actClose = actlBkpRst->add(fecha);
    connect(actConfirma, &QAction::triggered, this, [this] { confirma(); });
    // The host's close handler keeps the page and ends the close in the silent abort.
    connect(actClose, &QAction::triggered, this, [this] {
        // Checked here as well as in atualizaAcoes(), so that a trigger arriving during the work
        // cannot close the page.
        if (!m_ocupado)
            kvx::RunGuarded([this] { CloseView(); });
    });
    actlBkpRst->setOnUpdate([this] { atualizaAcoes(); });

    auto *toolbar = new QFrame(tbsMain);
    toolbar->setObjectName(u"tlbBkpRst"_s);
    toolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(2, 2, 2, 2);
    tl->setSpacing(0);
    for (QAction *a : {actConfirma, actClose}) {
        auto *b = new kvx::KvxActionButton(toolbar);
        // mid(3) drops the "act" of the action's name: actConfirma gives the button tbtConfirma.
        b->setObjectName(u"tbt"_s + a->objectName().mid(3));
        b->setAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tl->addWidget(b);
    }
    tl->addStretch(1);
    setPageToolbar(tbsMain, toolbar);

    // Each change of a file name asks for an update, since atualizaAcoes() decides from the name
    // whether Confirma can be used.
    connect(lfsArquivo, &TNomeArquivoEdit::fileNameChanged, actlBkpRst, &ui::ActionList::update);
    connect(lfoArquivo, &TNomeArquivoEdit::fileNameChanged, actlBkpRst, &ui::ActionList::update);
}

void TfrmBkpRst::kvxViewFormShow()
{
    const bool copia = m_modo == Copia;
    pnlTitle->setText(copia ? u"Cópia de Segurança"_s : u"Restauração da Cópia de Segurança"_s);
    QPalette p = pnlTitle->palette();
    p.setColor(QPalette::Window, copia ? QColor(55, 89, 56) : QColor(Qt::red));
    pnlTitle->setPalette(p);
    actConfirma->setToolTip(copia ? u"Executa Cópia de Segurança do BD."_s
                                  : u"Executa Restauração da Cópia de Segurança do BD."_s);
    grbArquivo->setTitle(copia ? u"Nome do arquivo para salvar sua Cópia de Segurança"_s
                               : u"Selecione o arquivo que contém a sua Cópia de Segurança"_s);
    // Only one field is visible at a time, and it is the one that atualizaAcoes() and the work
    // read in this mode.
    lfsArquivo->setVisible(copia);
    lfoArquivo->setVisible(!copia);
    lblMsg->clear();
}

// Enables the actions from the mode, the busy flag and the file name. A copy needs just a name, as
// its file may not exist yet; a restore needs the name of an existing file, so a folder or a
// missing path leaves Confirma disabled.
void TfrmBkpRst::atualizaAcoes()
{
    if (m_modo == Copia) {
        actConfirma->setEnabled(!m_ocupado && !lfsArquivo->FileName().isEmpty());
        actConfirma->setToolTip(u"Executa Cópia"_s);
    } else {
        const QString nome = lfoArquivo->FileName();
        actConfirma->setEnabled(!m_ocupado && !nome.isEmpty() && QFileInfo(nome).isFile());
        actConfirma->setToolTip(u"Executa Restauração"_s);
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
    // The work pumps events, so a second trigger could arrive before the first has ended; it is
    // dropped here.
    if (m_ocupado)
        return;
    m_ocupado = true;
    // Called directly so that both actions are already disabled when the work starts.
    atualizaAcoes();
    kvx::RunGuarded([this] {
        if (m_modo == Copia)
            copia();
        else
            restaura();
    });
    // Cleared before limpa(), because emptying the file names sends fileNameChanged, and the
    // updates that follow must see the window as free.
    m_ocupado = false;
    limpa();
    // A field that was already empty sends no change signal, so the update is also asked for here.
    actlBkpRst->update();
}

// Puts the form back to its idle state. confirma() calls it after a success, a failure or a
// declined question alike, so the file name has to be given again before another run.
void TfrmBkpRst::limpa()
{
    lblMsg->clear();
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    lfsArquivo->setFileName(QString());
    lfoArquivo->setFileName(QString());
}

namespace {

// Ties the callbacks of the copy and the restore to this window's controls. The lambdas hold plain
// pointers to the label and the bar, so the result must not be used after the window is gone;
// FormCloseQuery() refuses to close while the work runs.
backup::EventosBackup eventosDaJanela(QLabel *lblMsg, QProgressBar *bar)
{
    backup::EventosBackup ev;
    ev.status = [lblMsg](const QString &texto) { lblMsg->setText(texto); };
    ev.progresso = [bar](qint64 feitas, qint64 total) {
        // Nothing done and no total means idle. The range is set to 0..100 because Qt shows a
        // range of 0..0 as a moving busy bar.
        if (total <= 0 && feitas == 0) {
            bar->setRange(0, 100);
            bar->setValue(0);
            return;
        }
        // The larger of the two counts is the maximum, so the value never passes the end: with
        // total 100 and feitas 130 the range becomes 0..130 and the bar is full. Counts are qint64
        // and the bar takes int, hence the upper limit.
        const int maximo = int(std::min<qint64>(std::max<qint64>(total, feitas), std::numeric_limits<int>::max()));
        if (bar->maximum() != maximo)
            bar->setRange(0, maximo);
        bar->setValue(int(std::min<qint64>(feitas, maximo)));
    };
    ev.processaEventos = processaEventos;
    // The kind of question is ignored, and an answer other than Yes counts as no.
    ev.pergunta = [](backup::Pergunta, const QString &texto) { return kvx::ShowConfirmation(texto) == kvx::mrYes; };
    return ev;
}

} // namespace

void TfrmBkpRst::copia()
{
    // A typed name gets what the save dialog would give it: the extension, and the question
    // before an existing file is replaced.
    QString nome = lfsArquivo->FileName();
    const QFileInfo info(nome);
    // Tested before the extension is added: for a folder "dados" the name would become "dados.bks"
    // and no longer be seen as a folder.
    if (info.isDir()) {
        kvx::ShowError(comDetalhe(u"Falha na Cópia."_s, QDir::toNativeSeparators(nome)
                                                            + u" é uma pasta: informe o nome do arquivo da cópia."_s));
        return;
    }
    // Name taken from the dialog is left as it is and not asked about again.
    const bool escolhido = lfsArquivo->escolhidoNoDialogo();
    // "mensal" becomes "mensal.bks", while "mensal.old" keeps its own extension. "mensal." also
    // has an empty suffix, so the final dot is tested apart and that name stays as typed.
    if (!escolhido && info.suffix().isEmpty() && !nome.endsWith(u'.'))
        nome += u".bks"_s;
    // Looks at the disk again with the final name, since info still describes the name without the
    // added extension.
    if (!escolhido && QFileInfo::exists(nome)
        && kvx::ShowConfirmation(u"O arquivo "_s + QDir::toNativeSeparators(nome)
                                 + u" já existe.\rDeseja substituí-lo?"_s) != kvx::mrYes)
        return;
    db::Database db = db::Session::first();
    const backup::ResultadoCopia r = backup::CopiaBanco(db, eventosDaJanela(lblMsg, ProgressBar)).copia(nome);
    if (r.sucesso)
        kvx::ShowMessage(u"Cópia gerada."_s);
    else
        kvx::ShowError(comDetalhe(u"Falha na Cópia."_s, r.detalhe));
}

// Asks whether to save the current records first, restores the chosen archive and reports the
// outcome, with the name and folder of the automatic copy when one was made.
void TfrmBkpRst::restaura()
{
    db::Database db = db::Session::first();
    backup::OpcoesRestauracao opcoes;
    // Joined without a separator, so AppPath() has to end in one.
    const QString pasta = domain::VireoLib::AppPath() + u"Backup"_s;
    // Another answer only leaves pastaCopiaAutomatica unset; the restore goes on without the copy.
    if (kvx::ShowConfirmation(kPerguntaCopia) == kvx::mrYes)
        opcoes.pastaCopiaAutomatica = pasta;
    const backup::ResultadoRestauracao r =
        backup::RestauracaoBanco(db, eventosDaJanela(lblMsg, ProgressBar)).restaura(lfoArquivo->FileName(), opcoes);
    // Tested before sucesso, so that a cancelled restore ends quietly instead of showing an error.
    if (r.cancelado)
        return;
    if (!r.sucesso) {
        kvx::ShowError(comDetalhe(r.mensagem, r.detalhe));
        return;
    }
    kvx::ShowMessage(r.mensagem);
    if (!r.copiaAutomatica.isEmpty()) {
        m_nomeCopiaAutomatica = QFileInfo(r.copiaAutomatica).fileName();
        kvx::ShowMessage(u"O Sistema criou o arquivo "_s + m_nomeCopiaAutomatica + u", na pasta:"_s
                         + u'\r' + QDir::toNativeSeparators(pasta));
    }
}
