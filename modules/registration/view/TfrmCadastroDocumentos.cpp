// The registration view's documents: permits, certificates and custom documents filled from
// their templates, shown on the preview page in the host's borrowed browser, printed or saved
// as PDF.
#include "TfrmCadastro.h"
#include "TfrmHabitese.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/Messages.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/db/Query.h"
#include "vireo/db/Session.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/domain/Paths.h"
#include "vireo/domain/PrintDialogHook.h"
#include "vireo/os/FileProblem.h"
#include "vireo/os/IniFile.h"
#include "vireo/registration/CadastroDados.h"
#include "vireo/registration/PreencheGabarito.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using vireo::registration::PreencheGabarito;

namespace {

// Name of the dynamic property on pnlTitle that remembers where the preview was opened from: 1 for
// the list page, 2 for the form page, 0 once the preview has been left. ToolButton30Click reads it
// to choose the page to go back to.
const char *const kTag = "Tag";
const QString kTituloNormal = u"#336699"_s;

// Picks the entry of Vireo.INI whose PATH names the template that actAlvaraExecute fills.
QString chaveDoGabarito(bool habitese) { return habitese ? u"TEMPLATE_HABITESE"_s : u"TEMPLATE_ALVARA"_s; }

} // namespace

// The two actions made here, actSalvaPdf and actFechaPreview, have to exist before the on() calls
// at the end look them up by name in actlMain and connect them to their handlers.
void TfrmCadastro::montaAcoesDocumentos()
{
    QAction *pdf = newAction(u"actSalvaPdf"_s, u"Salvar PDF"_s, u"Salvar PDF"_s, imgPreview);
    // "Salvar PDF" beside "Imprimir" on the preview's toolbar.
    if (auto *imprimir = tlbMain->findChild<kvx::KvxActionButton *>(u"tbtImprimir"_s)) {
        auto *b = new kvx::KvxActionButton(tlbMain);
        b->setObjectName(u"tbtSalvaPdf"_s);
        b->setAction(pdf);
        if (auto *box = qobject_cast<QBoxLayout *>(tlbMain->layout()))
            box->insertWidget(box->indexOf(imprimir) + 1, b);
    }
    // The preview's close button leaves the preview; it does not close the view.
    QAction *fecha = newAction(u"actFechaPreview"_s, u"X"_s, u"Fechar"_s);
    fecha->setIcon(actClose->icon());
    if (auto *close = toolButton(u"tbtClose"_s))
        close->setAction(fecha);

    // Qt does not support exceptions that leave a slot, so a handler is not connected directly but
    // runs inside kvx::RunGuarded.
    const auto on = [this](const QString &name, auto handler) {
        connect(actlMain->action(name), &QAction::triggered, this,
                [this, handler] { kvx::RunGuarded([this, handler] { handler(); }); });
    };
    // The active page is looked at when the action is triggered, not when it is connected.
    // Whatever page is active other than tshForm counts as the list.
    on(u"actEmiteAlvara"_s, [this] { actAlvaraExecute(false, PageControl->activePage() != tshForm); });
    on(u"actEmiteHabitese"_s, [this] { actAlvaraExecute(true, PageControl->activePage() != tshForm); });
    on(u"actDocumentos"_s, [this] { ToolButton4Click(); });
    on(u"actImprimir"_s, [this] { tbtExtra4Click(); });
    on(u"actSalvaPdf"_s, [this] { SalvaPdf(); });
    on(u"actFechaPreview"_s, [this] { ToolButton30Click(); });
}

// Gives null when the borrowed widget has been destroyed, since m_navegador is a QPointer, or when
// it is not a QWebEngineView. Callers must test the result before using it.
QWebEngineView *TfrmCadastro::navegador() const { return qobject_cast<QWebEngineView *>(m_navegador.data()); }

// Settles the document number first, then the template's path, and hands both to mostraDocumento.
// Each missing piece ends the run with a message, and the preview page is not brought up until the
// load has succeeded.
void TfrmCadastro::actAlvaraExecute(bool habitese, bool daLista)
{
    // On the form a certificate row may still be half typed. It is written first so that the
    // certificates read below include it; when its checks refuse it, nothing is emitted.
    if (!daLista && !gravaHabitesePendente())
        return;
    pnlTitle->setProperty(kTag, daLista ? 1 : 2);
    vireo::db::DataSet *master = kvxMasterQuery;
    QString numeroHabitese;
    if (!habitese) {
        pnlTitle->setText(u"Visualização do Alvará"_s);
        if (master->fieldByName(u"ID_ALVARA"_s)->asString().isEmpty()) {
            kvx::ShowError(u"Deve ser concedido o Alvará para esta Obra."_s);
            return;
        }
    } else {
        // The certificates are read again before they are counted, because the choice below
        // depends on how many the work has now. A query that is not open counts as having none.
        RefreshHabitese(false);
        const int certidoes = m_dados->queHabitese->isActive() ? m_dados->queHabitese->recordCount() : 0;
        pnlTitle->setText(u"Visualização do Habite-se"_s);
        numeroHabitese = master->fieldByName(u"ID_HABITESE"_s)->asString();
        if (certidoes == 0) {
            kvx::ShowError(u"Deve ser concedido um Habite-se para esta Obra."_s);
            return;
        }
        // The list row's certificate may have gone since the list was read: then the clerk
        // chooses, as on the form.
        const bool daLinha = daLista && certidoes > 1 && !numeroHabitese.isEmpty()
                             && m_dados->queHabitese->locate(u"ID_HABITESE"_s, numeroHabitese);
        // With three certificates and a list row whose number is still among them, daLinha is
        // true, no dialog appears and that number stands. From the form, or when locate finds no
        // match, the clerk has to choose, and cancelling emits nothing.
        if (certidoes > 1 && !daLinha) {
            const std::optional<QString> escolhido = TfrmHabitese::EscolheHabitese(m_dados->dsrHabitese, this);
            if (!escolhido)
                return;
            numeroHabitese = *escolhido;
        } else if (certidoes == 1 || numeroHabitese.isEmpty()) {
            // The work's only certificate, as just read: the list row may name one deleted or
            // replaced since the list was read.
            m_dados->queHabitese->first();
            numeroHabitese = m_dados->queHabitese->fieldByName(u"ID_HABITESE"_s)->asString();
        }
    }
    TemplatePath = vireo::os::IniFile(vireo::domain::VireoLib::AppPath() + u"Vireo.INI"_s)
                       .readString(chaveDoGabarito(habitese), u"PATH"_s);
    if (TemplatePath.isEmpty()) {
        kvx::ShowError(u"Não foi informado caminho/nome do arquivo de gabarito de impressão do "_s
                       + (habitese ? u"Habite-se."_s : u"Alvará."_s) + u"\rVerifique as configurações do Sistema."_s);
        return;
    }
    // Checked before the document's name is set and the tags are replaced, so a moved or deleted
    // template is reported by its path.
    if (!QFile::exists(TemplatePath)) {
        kvx::ShowError(u"Arquivo "_s + TemplatePath + u" não encontrado."_s);
        return;
    }
    // Only a proposal for SalvaPdf, which cleans it for use as a file name: permit 41/2007 gives
    // "Alvara 41/2007" here and "Alvara 41-2007.pdf" there.
    m_nomePdf = habitese ? u"Habite-se "_s + numeroHabitese
                         : u"Alvara "_s + master->fieldByName(u"ID_ALVARA"_s)->asString();
    mostraDocumento(TemplatePath, numeroHabitese);
}

// Fills a file the clerk picks instead of a configured template. The preview goes back to the list
// page afterwards, and the certificate number is taken from the current master row without
// offering a choice.
void TfrmCadastro::ToolButton4Click()
{
    vireo::domain::VireoLib::OpenFileRequest pedido;
    pedido.title = u"Documentos Personalizados"_s;
    pedido.filter = u"Documentos Personalizados (*.htm *.html)"_s;
    const std::optional<QString> arquivo = vireo::domain::VireoLib::EscolheArquivo(pedido);
    if (!arquivo)
        return;
    const QString caminho = QFileInfo(*arquivo).absoluteFilePath();
    pnlTitle->setProperty(kTag, 1);
    // Sets the custom document's title apart from the others; ToolButton30Click clears the style
    // when the preview closes.
    pnlTitle->setStyleSheet(u"color: red;"_s);
    pnlTitle->setText(u"Visualização do Documento Personalizado - ("_s + caminho + u')');
    // Kept so that ToolButton30Click can work out the path of the filled copy and delete it.
    m_documentoPersonalizado = caminho;
    // Drops only the last suffix: "Aviso.v2.html" proposes "Aviso.v2".
    m_nomePdf = QFileInfo(caminho).completeBaseName();
    mostraDocumento(caminho, kvxMasterQuery->fieldByName(u"ID_HABITESE"_s)->asString());
}

// SubstituiTags returns the path of a filled copy, and that copy is loaded rather than the
// template. Loading goes on after this method returns; WebBrowserDownloadComplete does the rest.
void TfrmCadastro::mostraDocumento(const QString &gabarito, const QString &habitese)
{
    vireo::db::DataSet *master = kvxMasterQuery;
    vireo::db::Database banco = vireo::db::Session::first();
    const QString copia = vireo::registration::SubstituiTags(banco, gabarito,
                                                            master->fieldByName(u"ID_RESPONSAVEL"_s)->asString(),
                                                            master->fieldByName(u"ID_OBRA"_s)->value(), habitese);
    QWebEngineView *view = navegador();
    if (!view) {
        kvx::ShowError(u"O visualizador de documentos HTML não está disponível."_s);
        return;
    }
    // Set before load(), because WebBrowserDownloadComplete ignores a report that arrives while
    // this is false.
    m_carregando = true;
    view->load(QUrl::fromLocalFile(copia));
}

// Acts only on a load that mostraDocumento started. The preview page is activated on success
// alone, so after a failed load the clerk stays on the page they were on.
void TfrmCadastro::WebBrowserDownloadComplete(bool ok)
{
    if (!m_carregando)
        return;
    m_carregando = false;
    if (!ok) {
        kvx::ShowError(u"Não foi possível mostrar o documento."_s);
        return;
    }
    PageControl->setActivePage(tbsMain);
}

// Shares m_imprimindo with SalvaPdf, so printing and PDF output exclude each other until the
// running one reports its end.
void TfrmCadastro::tbtExtra4Click()
{
    QWebEngineView *view = navegador();
    if (!view || m_imprimindo)
        return;
    // This destroys the printer of the previous job, which is possible only because the test above
    // has ruled out a job still using it.
    m_impressora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_impressora->setPageSize(QPageSize(QPageSize::A4));
    m_impressora->setDocName(pnlTitle->text());
    // Cancelling the printer dialog returns before m_imprimindo is set, so the command can be used
    // again at once.
    if (!vireo::domain::VireoLib::EscolheImpressora(*m_impressora, this))
        return;
    // The page prints in the background: the printer lives until it reports.
    m_imprimindo = true;
    view->print(m_impressora.get());
}

void TfrmCadastro::SalvaPdf()
{
    QWebEngineView *view = navegador();
    if (!view || m_imprimindo)
        return;
    vireo::domain::VireoLib::OpenFileRequest pedido;
    pedido.title = u"Salvar PDF"_s;
    pedido.filter = u"Documentos PDF (*.pdf)"_s;
    // The clerk's documents folder (the templates' may be the program's, not writable), and
    // the document's name with its number ("Alvara 41-2007.pdf").
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the system names no documents folder or the folder does
    // not exist.
    if (pasta.isEmpty() || !QDir(pasta).exists())
        pasta = QDir::homePath();
    QString nome = m_nomePdf.isEmpty() ? u"Documento"_s : m_nomePdf;
    static const QRegularExpression proibidos(uR"([/\:*?"<>|])"_s);
    // A slash left in the number would be taken as a folder separator by filePath below.
    nome.replace(proibidos, u"-"_s);
    // The request carries the folder and the proposed file name together as one path.
    pedido.directory = QDir(pasta).filePath(nome.trimmed() + u".pdf"_s);
    std::optional<QString> arquivo = vireo::domain::VireoLib::EscolheArquivoParaGravar(pedido);
    if (!arquivo)
        return;
    // "Alvara" becomes "Alvara.pdf", while "Alvara.PDF" is kept as typed.
    if (!arquivo->endsWith(u".pdf"_s, Qt::CaseInsensitive))
        *arquivo += u".pdf"_s;
    // printToPdf returns before the file is written, so the flag stays set until fimDoPdf clears
    // it.
    m_imprimindo = true;
    view->page()->printToPdf(*arquivo, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                                   QPageLayout::Millimeter));
}

void TfrmCadastro::fimDaImpressao(bool ok)
{
    if (!m_imprimindo)
        return;
    m_imprimindo = false;
    if (!ok)
        kvx::ShowError(u"Não foi possível imprimir o documento."_s);
}

// Counterpart of fimDaImpressao for SalvaPdf: it ends the busy state first and then reports a
// failure with the file's path and the reason.
void TfrmCadastro::fimDoPdf(const QString &arquivo, bool ok)
{
    if (!m_imprimindo)
        return;
    m_imprimindo = false;
    // Both values go into a single arg() call, so a "%2" inside the path itself is not mistaken
    // for the second placeholder.
    if (!ok)
        kvx::ShowError(u"Não foi possível gravar o PDF %1: %2."_s.arg(
            QDir::toNativeSeparators(arquivo),
            vireo::os::describeFileProblem(arquivo, vireo::os::FileAccess::Write, u"o arquivo não pôde ser gravado"_s)));
}

// Undoes what opening the preview set up: the title's colour, the filled copy of a custom document
// and the remembered origin.
void TfrmCadastro::ToolButton30Click()
{
    pnlTitle->setStyleSheet(QString());
    if (!m_documentoPersonalizado.isEmpty())
        QFile::remove(PreencheGabarito::caminhoCopia(m_documentoPersonalizado));
    // The tag has to be read before the next line resets it; 1 leads to the list page and any
    // other value to the form.
    PageControl->setActivePage(pnlTitle->property(kTag).toInt() == 1 ? tbsGrid : tshForm);
    pnlTitle->setProperty(kTag, 0);
    focoNaLista();
}
