/*
 * Runs the registration view for works and their owners: a list filtered by period, an entry form
 * and a page for documents. The constructor builds actions, pages and editors in code and names
 * the widgets; the wiring and the updates find them again by those names. m_dados holds the
 * queries and data sources, m_fluxo the workflow, and the handlers here connect both to focus,
 * messages and clipboard. FormCreate has to run before kvxViewFormShow, which needs the user and
 * the period it loads. A pending certificate row is written before the work is saved, another one
 * is started or the view closes.
 */
#include "TfrmCadastro.h"

#include "TAreaEdit.h"
#include "TCepEdit.h"
#include "TfrmRelatorioPeriodo.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBNavigator.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBDateEdit.h"
#include "kvx/KvxdxDBEdit.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/KvxdxDBLookUpEdit.h"
#include "kvx/KvxdxDBMemo.h"
#include "kvx/KvxdxDBPickEdit.h"
#include "kvx/Messages.h"

#include "qor/CapturaClipBoard.h"
#include "qor/DBMatricula.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/domain/Paths.h"
#include "vireo/domain/VerificaIE.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/domain/VireoLibMain.h"
#include "vireo/registration/ArquivoLayout.h"
#include "vireo/registration/CadastroDados.h"
#include "vireo/registration/FluxoCadastro.h"
#include "vireo/registration/Habilitacao.h"
#include "vireo/registration/Periodo.h"
#include "vireo/registration/RegrasCadastro.h"
#include "vireo/registration/Valores.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridColumn.h"
#include "vireo/ui/GridPrinter.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace vireo::registration;
namespace db = vireo::db;

namespace {

// Dynamic property that marks a panel with the number aplicaCores hands to CorDoPainel: 0 for the
// preview title, 1 for the list and form titles, 2 for the work's header, 3 for the owner's panel.
const char *const kTag = "Tag";

// Caption left of the control, in the next row of a grid layout.
void linha(QGridLayout *grid, int row, int column, const QString &caption, QWidget *control, int span = 1)
{
    // The caption takes the given column and the control starts in the next one. With column 0 and
    // span 3 the control covers columns 1 to 3; with span 1 it ends at column 1, which leaves
    // columns 2 and 3 for a second pair on the same row.
    auto *label = new QLabel(caption);
    label->setBuddy(control);
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1, 1, span);
}

// The form's pages are taller than the view on a 1366x768 screen: they scroll instead of
// stretching the main window beyond the screen.
QWidget *rolavel(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setObjectName(page->objectName() + u"Rolagem"_s);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(page);
    area->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, because QScrollArea turns the page's autoFillBackground on
    // when it takes the page. With both fills off, the background behind the scroll area shows
    // through.
    page->setAutoFillBackground(false);
    return area;
}

// The labels pair by position with kCodigos, the codes kept in the field: "Madeira" is entry 2 and
// stores "1". The empty first entry stands for no choice. A label added here needs a code at the
// same position there.
const QStringList kOcupacoes{QString(), u"Residencial"_s, u"Comercial"_s, u"Residencial e Comercial"_s};
const QStringList kConstrucoes{QString(), u"Alvenaria"_s, u"Madeira"_s, u"Mista (Alvenaria/Madeira)"_s};
const QStringList kCodigos{QString(), u"0"_s, u"1"_s, u"2"_s};

// Runs a handler when the focus leaves a control (its exit event), after the control has
// written what was typed to its field, so the handler checks the value the clerk sees.
class AoSair : public QObject
{
public:
    // The filter is a child of the control it watches, so it lives as long as that control and the
    // caller may drop the pointer that new returns.
    AoSair(QWidget *controle, std::function<void()> acao) : QObject(controle), m_acao(std::move(acao))
    {
        controle->installEventFilter(this);
    }
    bool eventFilter(QObject *controle, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        // Calling event() by hand delivers the focus loss ahead of the handler. The true returned
        // below then stops Qt from delivering the same event again; with false the control would
        // handle its exit twice.
        controle->event(event);
        kvx::RunGuarded([this] { m_acao(); });
        return true;
    }

private:
    std::function<void()> m_acao;
};

// Runs a handler on a left click into a control (its click event).
class AoClicar : public QObject
{
public:
    AoClicar(QWidget *controle, std::function<void()> acao) : QObject(controle), m_acao(std::move(acao))
    {
        controle->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The handler runs on the release, before the control itself sees it. The false below lets
        // the event go on, so the click still has its usual effect in the control.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            kvx::RunGuarded([this] { m_acao(); });
        return false;
    }

private:
    std::function<void()> m_acao;
};

} // namespace

// The order of the calls matters. m_fluxo takes a reference to the data, so m_dados comes first.
// The toolbars fetch their actions by name, so montaAcoes runs before the pages are built.
// ligaFluxo looks up finished editors by object name and therefore comes last.
TfrmCadastro::TfrmCadastro(QWidget *owner, QWidget *parent) : KvxDBViewForm(owner, parent)
{
    setObjectName(u"frmCadastro"_s);
    pnlTitle->setText(u"Cadastramento de Obras"_s);
    pnlTitleGrid->setText(u"Obras Cadastradas"_s);
    pnlTitleGrid->setProperty(kTag, 1);

    // Gives CadastroDados its queries as KvxQuery objects. queries() and actlMainUpdate cast back
    // to that type, to set access levels and to ask canModify; a query of another type would be
    // skipped in both places.
    const auto fabrica = [](QObject *dono, const QString &) -> db::Query * {
        auto *q = new kvx::KvxQuery(dono);
        q->SetKVXOptions(kvx::qtoAutoApplyUpdates | kvx::qtoAutoDatabaseName | kvx::qtoAutoCloseDetails);
        return q;
    };
    m_dados = new CadastroDados(kvxMasterQuery, kvxMasterSource, fabrica, this);
    // Lets the data layer rerun the list without knowing the form: the list enters example mode
    // and is executed at once, with no criteria typed in between.
    m_dados->reabreMaster = [this] {
        kvxMasterQuery->SetQBE();
        kvxMasterQuery->ExecQBE();
    };
    // The list's statement takes its period through parameters, not through an example row.
    kvxMasterQuery->setKeyFields(u"CHAVE"_s);

    FluxoCadastro::Mensagens mensagens;
    mensagens.erro = [](const QString &m) { kvx::ShowError(m); };
    mensagens.aviso = [](const QString &m) { kvx::ShowWarning(m); };
    mensagens.confirma = [](const QString &m) { return kvx::ShowConfirmation(m) == 6; };
    m_fluxo = std::make_unique<FluxoCadastro>(*m_dados, mensagens);

    montaAcoes();
    montaLista();
    montaPreview();
    montaFormulario();
    montaAcoesDocumentos();
    ligaFluxo();
}

TfrmCadastro::~TfrmCadastro()
{
    // A view freed without closing (its page went first) must not take the host's browser with it.
    if (m_navegador && m_casaNavegador) {
        // Qt deletes the remaining children in the base destructor, after this body, so the
        // browser has to go to its old parent here. devolveNavegador clears m_navegador, so after
        // a normal close nothing is left to do.
        m_navegador->setParent(m_casaNavegador);
        if (auto *box = qobject_cast<QBoxLayout *>(m_casaNavegador->layout()))
            box->addWidget(m_navegador, 1);
    }
}

void TfrmCadastro::montaAcoes()
{
    // The view's icons are appended to the framework's list, so their numbers start at its old
    // size. With 20 icons already there, base is 20 and imgCep is 25. The six icons have to stay
    // in the same order as the six offsets below.
    QList<QIcon> &img = imageList;
    const int base = img.size();
    const QStyle *s = style();
    img << s->standardIcon(QStyle::SP_BrowserReload) << s->standardIcon(QStyle::SP_FileIcon)
        << s->standardIcon(QStyle::SP_DialogResetButton) << s->standardIcon(QStyle::SP_FileDialogInfoView)
        << s->standardIcon(QStyle::SP_DialogApplyButton) << s->standardIcon(QStyle::SP_ComputerIcon);
    actlMain->setImages(img);
    const int imgRenova = base, imgNovo = base + 1, imgRestaura = base + 2, imgDocumento = base + 3,
              imgEmite = base + 4, imgCep = base + 5;

    newAction(u"actRestauraGrid"_s, QString(), u"Restauração do Grid Padrão"_s, imgRestaura);
    newAction(u"actDocumentos"_s, QString(), u"Documentos Personalizados"_s, imgDocumento);
    newAction(u"actImprimeGrid"_s, QString(), u"Imprime"_s, imgPreview);
    newAction(u"actRelatorioPeriodo"_s, u"Relatório do período"_s, u"Alvarás e habite-se emitidos num período"_s);
    newAction(u"actRenovar"_s, QString(), u"Renovar os Dados"_s, imgRenova);
    newAction(u"actNovaObra"_s, QString(), u"Cadastra Nova Obra"_s, imgNovo);
    newAction(u"actApagaObra"_s, QString(), u"Apaga registro"_s, imgDelete);
    newAction(u"actEmiteAlvara"_s, u"Alvará"_s, u"Emitir Alvará"_s, imgEmite);
    newAction(u"actEmiteHabitese"_s, u"Habite-se"_s, u"Emitir Habite-se"_s, imgEmite);
    newAction(u"actDadosObra"_s, QString(), u"Dados da Obra/Responsável"_s, imgFormGrid);
    newAction(u"actNovoRegistro"_s, QString(), u"Inclui nova Obra\npara este proprietário"_s, imgInsert);
    newAction(u"actApagaRegistro"_s, QString(), u"Exclui registro de Obra"_s, imgDelete);
    newAction(u"actSalvaRegistro"_s, QString(), u"Salva registro"_s, imgPost);
    newAction(u"actCancelaAlteracoes"_s, QString(), u"Cancela alterações"_s, imgCancel);
    newAction(u"actAlternaFormGrid"_s, QString(), u"Alterna entre formulário/grid"_s, imgFormGrid);
    newAction(u"actImprimir"_s, u"Imprimir"_s, u"Imprimir"_s, imgPreview);
    newAction(u"actAtribuiAlvara"_s, QString(), u"Atribui Número ao Alvará"_s, imgEmite);
    newAction(u"actLimpaAlvara"_s, QString(), u"Limpa Número do Alvará"_s, imgCancel);
    QAction *cep = newAction(u"actConsultaCep"_s, QString(), u"Consulta CEP (F5)"_s, imgCep);
    cep->setShortcut(QKeySequence(Qt::Key_F5));
    // With this context the shortcut answers while the focus is in a widget that holds the action
    // or in one of its children. Adding the action to the view itself makes F5 work from its
    // editors.
    cep->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QWidget::addAction(cep);
    actXLSExport->setToolTip(u"Exporta para o Excel"_s);

    // Connects an action to its handler through RunGuarded, as the focus and click filters do. The
    // action is looked up by name right here, so it must have been created above; with a wrong
    // name the connection has no sender.
    const auto on = [this](const char *name, auto handler) {
        connect(actlMain->action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { kvx::RunGuarded([this, handler] { handler(); }); });
    };
    on("actRestauraGrid", [this] { RestauraGridPadrao(); });
    on("actImprimeGrid", [this] { ToolButton5Click(); });
    on("actRelatorioPeriodo", [this] { TfrmRelatorioPeriodo::Abre(this); });
    on("actRenovar", [this] { RefreshMasterQuery(); });
    on("actDadosObra", [this] { tbtExtra2_TabListaClick(); });
    on("actAlternaFormGrid", [this] { tbtExtra2_TabListaClick(); });
    on("actNovaObra", [this] { tbtInclui_TabListaClick(); });
    on("actApagaObra", [this] { tbtExclui_TabListaClick(); });
    on("actNovoRegistro", [this] { ToolButton43Click(); });
    on("actApagaRegistro", [this] { ToolButton44Click(); });
    on("actSalvaRegistro", [this] { ToolButton46Click(); });
    on("actCancelaAlteracoes", [this] { ToolButton47Click(); });
    on("actAtribuiAlvara", [this] { sbtSeqAlvaraClick(); });
    on("actLimpaAlvara", [this] { sbtSeqLimpaClick(); });
    on("actConsultaCep", [this] { actTabCepExecute(); });
}

void TfrmCadastro::montaLista()
{
    // The period lists.
    auto *search = static_cast<QHBoxLayout *>(pnlGridSearch->layout());
    search->setContentsMargins(4, 2, 4, 2);
    search->addWidget(new QLabel(u"Obras cadastradas no mes de"_s));
    cmbMes = new QComboBox(pnlGridSearch);
    cmbMes->setObjectName(u"cmbMes"_s);
    cmbMes->addItems(Periodo::nomesDosMeses());
    search->addWidget(cmbMes);
    search->addWidget(new QLabel(u"de"_s));
    cmbAno = new QComboBox(pnlGridSearch);
    cmbAno->setObjectName(u"cmbAno"_s);
    search->addWidget(cmbAno);
    search->addStretch(1);
    connect(cmbMes, &QComboBox::currentIndexChanged, this, [this] { kvx::RunGuarded([this] { FiltraQueryPorData(); }); });
    // Entry 0 of the year list means no year, and the month is dropped with it. With March chosen,
    // picking entry 0 sets the month to 0, whose own signal runs the filter, and the return avoids
    // a second run. With the month already at 0 no signal would come, so the filter is called
    // directly.
    connect(cmbAno, &QComboBox::currentIndexChanged, this, [this](int index) {
        kvx::RunGuarded([this, index] {
            if (index == 0 && cmbMes->currentIndex() != 0) {
                // Setting the month runs the filter.
                cmbMes->setCurrentIndex(0);
                return;
            }
            FiltraQueryPorData();
        });
    });

    // The grid: a row per work and certificate, keyed by CHAVE; nothing is inserted or deleted
    // in it, and a month's rows are read as they are shown.
    vireo::ui::DataGrid::Options o = kvxDBGrid->options();
    o.inserting = false;
    o.deleting = false;
    // Code that needs the whole period has to fetch the remaining rows first, as ToolButton5Click
    // does before printing.
    o.loadAllRows = false;
    kvxDBGrid->setOptions(o);
    kvxDBGrid->setKeyFieldName(u"CHAVE"_s);
    for (const QString &f : {u"CNPJ_CPF"_s, u"ID_RESPONSAVEL"_s, u"NM_RESPONSAVEL"_s, u"NM_OBRA"_s,
                             u"DT_ATUALIZACAO"_s, u"ID_ALVARA"_s, u"ID_HABITESE"_s, u"NM_ENDERECO"_s})
        kvxDBGrid->addColumn(f);
    // These columns start hidden. bloqueiaColunasAuditoria later decides by access level whether
    // the audit columns can be picked in the column chooser.
    for (const QString &f : {u"DT_ALVARA"_s, u"DT_HABITESE"_s, u"ID_OBRA"_s, u"USUARIO"_s, u"DT_EMISSAO_ALVARA"_s,
                             u"USUARIO_HABITESE"_s, u"DT_EMISSAO_HABITESE"_s, u"VL_AREA_CONSTR"_s, u"VL_AREA_DEMOL"_s,
                             u"VL_AREA_ACRES"_s, u"VL_AREA_EXISTENTE"_s, u"VL_AREA_REFOR"_s, u"DT_INICIO"_s,
                             u"DT_FIM"_s, u"NU_PROCESSO"_s, u"ID_RESPONSAVEL_SOL"_s, u"NM_RESPONSAVEL_SOL"_s,
                             u"AREA"_s, u"CS_TIP_HABITESE"_s, u"CHAVE"_s}) {
        vireo::ui::GridColumn *c = kvxDBGrid->addColumn(f);
        c->setVisible(false);
        if (f.startsWith(u"VL_AREA"_s) || f == u"AREA"_s)
            c->setDisplayFormat(u",0.00"_s);
    }
    for (const auto &[f, w] : {std::pair{u"CNPJ_CPF"_s, 60}, std::pair{u"ID_RESPONSAVEL"_s, 130},
                               std::pair{u"NM_RESPONSAVEL"_s, 220}, std::pair{u"NM_OBRA"_s, 200},
                               std::pair{u"DT_ATUALIZACAO"_s, 110}, std::pair{u"ID_ALVARA"_s, 100},
                               std::pair{u"ID_HABITESE"_s, 100}, std::pair{u"NM_ENDERECO"_s, 220}})
        kvxDBGrid->columnByField(f)->setWidth(w);
    // Changes the displayed text only. A null number shows as empty and does not go through the
    // CNPJ/CPF formatting.
    kvxDBGrid->columnByField(u"ID_RESPONSAVEL"_s)->setCustomText([](const db::Value &v, const QString &) {
        return db::isNull(v) ? QString() : RegrasCadastro::FormataCnpjCpf(v.toString());
    });
    // Comes after the columns, their widths and their visibility are set, so the stored default
    // includes them. The user's own layout is loaded later, in FormCreate.
    kvxDBGrid->storeDefaultLayout();
    connect(kvxDBGrid, &vireo::ui::DataGrid::rowDoubleClicked, this,
            [this] { kvx::RunGuarded([this] { tbtExtra2_TabListaClick(); }); });

    // The toolbar: the framework's buttons give way to the view's, in its order.
    for (QWidget *w : tlbGrid->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setVisible(false);
    // The loop above ran before the view's own buttons were added, so it hid only the framework's.
    // Export and close are reused: they leave the layout here, go back in at their new places and
    // have to be made visible again.
    auto *xls = toolButton(u"tbtXLSExport_TabLista"_s);
    auto *close = toolButton(u"tbtClose_TabLista"_s);
    auto *layout = static_cast<QHBoxLayout *>(tlbGrid->layout());
    layout->removeWidget(xls);
    layout->removeWidget(close);
    addButton(tlbGrid, u"tbtRestauraGrid"_s, actlMain->action(u"actRestauraGrid"_s));
    addButton(tlbGrid, u"tbtDocumentos"_s, actlMain->action(u"actDocumentos"_s));
    addButton(tlbGrid, u"tbtImprimeGrid"_s, actlMain->action(u"actImprimeGrid"_s));
    addButton(tlbGrid, u"tbtRelatorioPeriodo"_s, actlMain->action(u"actRelatorioPeriodo"_s));
    addButton(tlbGrid, u"tbtRenovar"_s, actlMain->action(u"actRenovar"_s));
    addSeparator(tlbGrid, u"sepLista1"_s);
    addButton(tlbGrid, u"tbtNovaObra"_s, actlMain->action(u"actNovaObra"_s));
    addButton(tlbGrid, u"tbtApagaObra"_s, actlMain->action(u"actApagaObra"_s));
    addSeparator(tlbGrid, u"sepLista2"_s);
    addButton(tlbGrid, u"tbtEmiteAlvara"_s, actlMain->action(u"actEmiteAlvara"_s));
    addButton(tlbGrid, u"tbtEmiteHabitese"_s, actlMain->action(u"actEmiteHabitese"_s));
    addSeparator(tlbGrid, u"sepLista3"_s);
    addToToolbar(tlbGrid, xls);
    xls->setVisible(true);
    addButton(tlbGrid, u"tbtDadosObra"_s, actlMain->action(u"actDadosObra"_s));
    addSeparator(tlbGrid, u"sepLista4"_s);
    addToToolbar(tlbGrid, close);
    close->setVisible(true);
}

void TfrmCadastro::montaPreview()
{
    pnlTitle->setProperty(kTag, 0);
    for (QWidget *w : tlbMain->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setVisible(false);
    // The close button was hidden by the loop too; it is taken out, put back behind the view's
    // print button and shown again.
    auto *close = toolButton(u"tbtClose"_s);
    auto *layout = static_cast<QHBoxLayout *>(tlbMain->layout());
    layout->removeWidget(close);
    addButton(tlbMain, u"tbtImprimir"_s, actlMain->action(u"actImprimir"_s));
    addSeparator(tlbMain, u"sepPreview1"_s);
    addToToolbar(tlbMain, close);
    close->setVisible(true);
}

kvx::KvxdxDBEdit *TfrmCadastro::editor(QWidget *parent, db::DataSource *fonte, const QString &campo, bool maiusculas)
{
    auto *e = new kvx::KvxdxDBEdit(parent);
    // The object name joins field and source: ID_ALVARA on dsrObra gives dedID_ALVARA_dsrObra.
    // actlMainUpdate, ligaFluxo and dedNomeObraExit search for such names and skip an editor they
    // do not find, so a renamed field or source would switch their rules off without an error.
    e->setObjectName(u"ded"_s + campo + u'_' + fonte->objectName());
    e->setDataSource(fonte);
    e->setDataField(campo);
    if (maiusculas)
        e->setCharCase(vireo::ui::CharCase::Upper);
    return e;
}

// Builds the block for each of the four addresses. sufixo is added to the field names, so "_CORR"
// turns NU_CEP into NU_CEP_CORR. nomeCep becomes the CEP editor's object name, by which
// grupoDoEditor tells which address the editor belongs to.
QGroupBox *TfrmCadastro::montaEndereco(const QString &titulo, db::DataSource *fonte, const QString &sufixo,
                                       const QString &nomeCep, bool telefones, bool correspondencia)
{
    auto *box = new QGroupBox(titulo);
    box->setObjectName(u"grp"_s + nomeCep);
    auto *g = new QGridLayout(box);
    auto *cep = new TCepEdit(box);
    cep->setObjectName(nomeCep);
    cep->setDataSource(fonte);
    cep->setDataField(u"NU_CEP"_s + sufixo);
    cep->onEnter = [this](TCepEdit *e) { kvx::RunGuarded([this, e] { dedMasterCepEnter(e); }); };
    cep->onExit = [this](TCepEdit *e) { kvx::RunGuarded([this, e] { dedMasterCepExit(e); }); };
    QFrame *barra = newToolbar(box, u"tlb"_s + nomeCep, Qt::ClickFocus);
    addButton(barra, u"tbtCep"_s + nomeCep, actlMain->action(u"actConsultaCep"_s));
    auto *cepLinha = new QHBoxLayout;
    cepLinha->addWidget(cep);
    cepLinha->addWidget(barra);
    g->addWidget(new QLabel(u"CEP"_s), 0, 0);
    g->addLayout(cepLinha, 0, 1);

    const auto campo = [&](const QString &nome, bool maiusculas = true) {
        return editor(box, fonte, nome + sufixo, maiusculas);
    };
    auto *uf = campo(u"CS_UF"_s);
    auto *municipio = campo(u"ID_MUNICIPIO"_s);
    // The postal-code lookup fills them.
    uf->setEnabled(false);
    municipio->setEnabled(false);
    auto *bairro = campo(u"NM_BAIRRO"_s);
    auto *cidade = campo(u"NM_CIDADE"_s);
    auto *rua = campo(u"NM_ENDERECO"_s);
    auto *numero = campo(u"NU_ENDERECO"_s);
    auto *complemento = campo(u"COMPL_ENDERECO"_s);
    int row = 1;
    // The correspondence block puts UF further down, the other blocks put it beside the CEP on row
    // 0. row counts on from either branch: in a block with phones the second branch fills rows 1
    // to 4, so phone, fax and e-mail land on rows 5, 6 and 7.
    if (correspondencia) {
        linha(g, row++, 0, u"Endereço"_s, rua, 3);
        linha(g, row, 0, u"Número"_s, numero);
        linha(g, row++, 2, u"Complemento"_s, complemento);
        linha(g, row, 0, u"Bairro"_s, bairro);
        linha(g, row++, 2, u"Município"_s, municipio);
        linha(g, row, 0, u"UF"_s, uf);
        linha(g, row++, 2, u"Cidade"_s, cidade);
    } else {
        linha(g, 0, 2, u"UF"_s, uf);
        linha(g, row, 0, u"Bairro"_s, bairro);
        linha(g, row++, 2, u"Município"_s, municipio);
        linha(g, row++, 0, u"Cidade"_s, cidade, 3);
        linha(g, row++, 0, u"Endereço"_s, rua, 3);
        linha(g, row, 0, u"Número"_s, numero);
        linha(g, row++, 2, u"Complemento"_s, complemento);
    }
    if (telefones) {
        // Phone editors accept only what the phone rule lets through. They skip the upper-case
        // setting, as does the e-mail, which keeps its case as typed.
        const auto telefone = [&](const QString &nome) {
            auto *e = campo(nome, false);
            e->setCharacterFilter(RegrasCadastro::AceitaTeclaTelefone);
            return e;
        };
        auto *ddd = telefone(u"NU_DDD_TEL"_s);
        ddd->setMaximumWidth(60);
        linha(g, row, 0, u"DDD"_s, ddd);
        linha(g, row++, 2, u"Telefone"_s, telefone(u"NU_TELEFONE"_s));
        auto *dddFax = telefone(u"NU_DDD_FAX"_s);
        dddFax->setMaximumWidth(60);
        linha(g, row, 0, u"DDD"_s, dddFax);
        linha(g, row++, 2, u"Fax"_s, telefone(u"NU_FAX"_s));
        linha(g, row++, 0, u"E-Mail"_s, campo(u"TE_EMAIL"_s, false), 3);
    }
    return box;
}

void TfrmCadastro::segueTipo(qor::TDBMatricula *edit, db::DataSource *fonte, const QString &campoTipo)
{
    // The number's form follows the kind: "1" is a CNPJ, any other (none chosen yet too) a CPF.
    const auto acerta = [edit, fonte, campoTipo](db::Field *mudou) {
        // mudou is the field that changed, or null when the row or the whole data set did. A
        // change to another field is ignored, while null means the kind has to be read again. An
        // inactive data set or a missing kind field leaves the editor as it is.
        db::DataSet *d = fonte->dataSet();
        db::Field *tipo = d && d->isActive() ? d->findField(campoTipo) : nullptr;
        if (!tipo || (mudou && mudou != tipo))
            return;
        const qor::TTipo t = tipo->asString() == u"1"_s ? qor::TTipo::CNPJ : qor::TTipo::CPF;
        if (edit->TpMatricula() != t)
            edit->setTpMatricula(t);
    };
    // The editor is the context object of these connections, so they end with it even if the data
    // source lives longer.
    connect(fonte, &db::DataSource::dataChanged, edit, acerta);
    connect(fonte, &db::DataSource::rowChanged, edit, [acerta] { acerta(nullptr); });
    connect(fonte, &db::DataSource::rowsReset, edit, [acerta] { acerta(nullptr); });
    // Opening the data set shows its first row without moving to it.
    connect(fonte, &db::DataSource::activeChanged, edit, [acerta] { acerta(nullptr); });
}

QWidget *TfrmCadastro::montaProprietario()
{
    auto *page = new QWidget;
    page->setObjectName(u"tshProprietario"_s);
    auto *v = new QVBoxLayout(page);

    auto *id = new QFrame(page);
    id->setObjectName(u"pnlProprietario"_s);
    id->setProperty(kTag, 3);
    auto *g = new QGridLayout(id);
    auto *tipo = new kvx::KvxdxDBLookUpEdit(id);
    tipo->setObjectName(u"lcbTipoResponsavel"_s);
    tipo->setDataSource(m_dados->dsrResponsavel);
    tipo->setDataField(u"CS_TIP_RESP"_s);
    tipo->setListSource(m_dados->dsrTpMat);
    tipo->setKeyField(u"CS_ELEM"_s);
    tipo->setListField(u"NM_ELEM"_s);
    auto *numero = new qor::TDBMatricula(id);
    numero->setObjectName(u"dmtIdResponsavel"_s);
    numero->setDataSource(m_dados->dsrResponsavel);
    numero->setDataField(u"ID_RESPONSAVEL"_s);
    // Query by example: the list's own fields take the same place.
    auto *tipoQbe = new kvx::KvxdxDBLookUpEdit(id);
    tipoQbe->setObjectName(u"lcbQBETipoResponsavel"_s);
    tipoQbe->setDataSource(kvxMasterSource);
    tipoQbe->setDataField(u"CS_TIP_RESP"_s);
    tipoQbe->setListSource(m_dados->dsrTpMat);
    tipoQbe->setKeyField(u"CS_ELEM"_s);
    tipoQbe->setListField(u"NM_ELEM"_s);
    auto *numeroQbe = new qor::TDBMatricula(id);
    numeroQbe->setObjectName(u"dmtQBEIdResponsavel"_s);
    numeroQbe->setDataSource(kvxMasterSource);
    numeroQbe->setDataField(u"ID_RESPONSAVEL"_s);
    segueTipo(numero, m_dados->dsrResponsavel, u"CS_TIP_RESP"_s);
    segueTipo(numeroQbe, kvxMasterSource, u"CS_TIP_RESP"_s);
    // Page 0 of each stack edits the owner's record, page 1 the list's example row.
    // mostraControlesQBE uses these positions as indexes, so the pages have to be added in this
    // order.
    m_tipoQbe = new QStackedWidget(id);
    m_tipoQbe->addWidget(tipo);
    m_tipoQbe->addWidget(tipoQbe);
    m_numeroQbe = new QStackedWidget(id);
    m_numeroQbe->addWidget(numero);
    m_numeroQbe->addWidget(numeroQbe);
    linha(g, 0, 0, u"Tipo"_s, m_tipoQbe);
    linha(g, 0, 2, u"Nº CPF/CNPJ"_s, m_numeroQbe);
    linha(g, 1, 0, u"Nome/Razão Social"_s, editor(id, m_dados->dsrResponsavel, u"NM_RESPONSAVEL"_s), 3);
    v->addWidget(id);

    pgcProprietario = new QTabWidget(page);
    pgcProprietario->setObjectName(u"pgcProprietario"_s);
    auto *enderecos = new QWidget;
    enderecos->setObjectName(u"tshEnderecosProprietario"_s);
    auto *ev = new QVBoxLayout(enderecos);
    ev->addWidget(montaEndereco(u"Localização:"_s, m_dados->dsrResponsavel, QString(), u"dedMasterCep"_s, true, false));
    ev->addWidget(montaEndereco(u"Correspondência: (preencher quando diferente da Localização)"_s,
                                m_dados->dsrResponsavel, u"_CORR"_s, u"dedMasterCorrCep"_s, false, true));
    ev->addStretch(1);
    pgcProprietario->addTab(enderecos, u"Endereços do Proprietário"_s);
    v->addWidget(pgcProprietario, 1);
    return page;
}

QWidget *TfrmCadastro::montaAreas()
{
    auto *box = new QGroupBox;
    box->setObjectName(u"grpAreas"_s);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(u"Tipo Ocupação"_s), 0, 1);
    g->addWidget(new QLabel(u"Tipo Construção"_s), 0, 2);
    g->addWidget(new QLabel(u"Área (m2)"_s), 0, 3);
    // Area editors are named "cue" plus the field, the names atualizaAreaTotal searches for. Their
    // textChanged signal refreshes the total while the clerk is still typing.
    const auto area = [&](const QString &campo) {
        auto *e = new TAreaEdit(box);
        e->setObjectName(u"cue"_s + campo);
        e->setDataSource(m_dados->dsrObra);
        e->setDataField(campo);
        connect(e, &QLineEdit::textChanged, this, [this] { atualizaAreaTotal(); });
        return e;
    };
    const struct
    {
        const char16_t *caption;
        const char16_t *sufixo;
    } grupos[] = {{u"Construção Nova", u"CONSTR"}, {u"Demolição", u"DEMOL"}, {u"Acréscimo", u"ACRES"}, {u"Reforma", u"REFOR"}};
    int row = 1;
    // One suffix yields the names for a whole row: CONSTR gives the editors pckOcupCONSTR,
    // pckConstrCONSTR and cueVL_AREA_CONSTR on the fields CS_TIP_OCUP_CONSTR, CS_TIP_CONSTR_CONSTR
    // and VL_AREA_CONSTR. actlMainUpdate spells out several of these editor names, so a changed
    // suffix has to be changed there too.
    for (const auto &gr : grupos) {
        const QString sufixo = QString::fromUtf16(gr.sufixo);
        g->addWidget(new QLabel(QString::fromUtf16(gr.caption)), row, 0);
        auto *ocup = new kvx::KvxdxDBPickEdit(box);
        ocup->setObjectName(u"pckOcup"_s + sufixo);
        ocup->setItems(kOcupacoes, kCodigos);
        ocup->setDataSource(m_dados->dsrObra);
        ocup->setDataField(u"CS_TIP_OCUP_"_s + sufixo);
        auto *constr = new kvx::KvxdxDBPickEdit(box);
        constr->setObjectName(u"pckConstr"_s + sufixo);
        constr->setItems(kConstrucoes, kCodigos);
        constr->setDataSource(m_dados->dsrObra);
        constr->setDataField(u"CS_TIP_CONSTR_"_s + sufixo);
        g->addWidget(ocup, row, 1);
        g->addWidget(constr, row, 2);
        g->addWidget(area(u"VL_AREA_"_s + sufixo), row, 3);
        ++row;
    }
    linha(g, row++, 2, u"Área existente"_s, area(u"VL_AREA_EXISTENTE"_s));
    // A computed display with no data source; atualizaAreaTotal fills it.
    edtAreaTotal = new QLineEdit(box);
    edtAreaTotal->setObjectName(u"edtAreaTotal"_s);
    edtAreaTotal->setReadOnly(true);
    edtAreaTotal->setAlignment(Qt::AlignRight);
    linha(g, row++, 2, u"Área Total"_s, edtAreaTotal);
    auto *unidades = editor(box, m_dados->dsrObra, u"NU_UNIDADE"_s, false);
    unidades->setToolTip(u"Parte da edificação vinculada a uma\r\nfração ideal de terreno, constituida\r\nde dependências e "
                         u"instalações de\r\nuso privativo."_s);
    linha(g, row, 0, u"Nº Unidades"_s, unidades);
    linha(g, row++, 2, u"Nº Pavimentos"_s, editor(box, m_dados->dsrObra, u"NU_PAVIMENTO"_s, false));
    return box;
}

QWidget *TfrmCadastro::montaDadosObra()
{
    auto *page = new QWidget;
    page->setObjectName(u"tshDadosObra"_s);
    auto *v = new QVBoxLayout(page);

    grdHabitese = new kvx::KvxdxDBGrid(page);
    grdHabitese->setObjectName(u"grdHabitese"_s);
    vireo::ui::DataGrid::Options o;
    o.groupPanel = false;
    o.editing = true;
    o.deleting = true;
    o.confirmDelete = true;
    o.cancelOnExit = true;
    grdHabitese->setOptions(o);
    grdHabitese->setDataSource(m_dados->dsrHabitese);
    grdHabitese->addColumn(u"ID_HABITESE"_s)->setCaption(u"Nº Habite-se"_s);
    auto *tipo = grdHabitese->addColumn(u"CS_TIP_HABITESE"_s);
    tipo->setCaption(u"Tipo"_s);
    // The clerk picks the word and the field keeps the letter: PARCIAL is P and TOTAL is T.
    tipo->setPickList({u"PARCIAL"_s, u"TOTAL"_s}, {u"P"_s, u"T"_s});
    grdHabitese->addColumn(u"DT_HABITESE"_s)->setCaption(u"Data"_s);
    grdHabitese->addColumn(u"AREA"_s)->setCaption(u"Área"_s);
    auto *obs = grdHabitese->addColumn(u"TX_OBS"_s);
    obs->setCaption(u"Obs."_s);
    obs->setMemoEditor(4096);
    grdHabitese->addColumn(u"ID_OBRA"_s)->setVisible(false);
    grdHabitese->addColumn(u"SEQUENCIAL_HABITESE"_s)->setVisible(false);
    grdHabitese->setMinimumHeight(110);
    // Tab (and Enter, which moves on as Tab) goes from cell to cell of the certificate being
    // typed; only past its last cell does the focus leave the list, which writes it.
    grdHabitese->view()->setTabKeyNavigation(true);
    navHabitese = new kvx::KvxDBNavigator(page);
    navHabitese->setObjectName(u"navHabitese"_s);
    navHabitese->SetDataSource(m_dados->dsrHabitese);
    navHabitese->SetVisibleButtons({kvx::nbInsert, kvx::nbDelete, kvx::nbPost, kvx::nbCancel});
    // The list is indexed by button number, so it needs an entry for each button kind. The four
    // buttons shown get a text and the rest stay empty.
    QStringList hints(kvx::KvxNavigateBtnCount);
    hints[kvx::nbInsert] = u"Inclui registro de Habite-se"_s;
    hints[kvx::nbDelete] = u"Exclui registro de Habite-se"_s;
    hints[kvx::nbPost] = u"Salva registro"_s;
    hints[kvx::nbCancel] = u"Cancela alterações"_s;
    navHabitese->SetHints(hints);
    navHabitese->SetConfirmDelete(false); // the grid asks
    auto *certidoes = new QHBoxLayout;
    certidoes->addWidget(grdHabitese, 1);
    certidoes->addWidget(navHabitese, 0, Qt::AlignTop);
    v->addLayout(certidoes);

    auto *datas = new QGridLayout;
    auto *inicio = new kvx::KvxdxDBDateEdit(page);
    inicio->setObjectName(u"dedDtInicio"_s);
    inicio->setDataSource(m_dados->dsrObra);
    inicio->setDataField(u"DT_INICIO"_s);
    auto *fim = new kvx::KvxdxDBDateEdit(page);
    fim->setObjectName(u"dedDtFim"_s);
    fim->setDataSource(m_dados->dsrObra);
    fim->setDataField(u"DT_FIM"_s);
    linha(datas, 0, 0, u"Data de Início da Obra"_s, inicio);
    linha(datas, 0, 2, u"Data de Término da Obra"_s, fim);
    v->addLayout(datas);
    v->addWidget(montaAreas());

    auto *adicionais = new QGroupBox(u"Dados Adicionais (Não obrigatórios)"_s, page);
    adicionais->setObjectName(u"grpDadosAdicionais"_s);
    auto *g = new QGridLayout(adicionais);
    const auto e = [&](const QString &campo) { return editor(adicionais, m_dados->dsrObra, campo); };
    linha(g, 0, 0, u"Situação"_s, e(u"CS_SITUACAO"_s), 3);
    linha(g, 1, 0, u"Nº Alvará anterior"_s, e(u"ID_ALVARA_ANTERIOR"_s));
    linha(g, 1, 2, u"Classe"_s, e(u"CS_CLASSE"_s));
    linha(g, 2, 0, u"Nome de Engenheiro responsável pela execução da Obra"_s, e(u"NM_ENGENHEIRO"_s));
    linha(g, 2, 2, u"CREA"_s, e(u"CREA_ENGENHEIRO"_s));
    linha(g, 3, 0, u"Nome de Engenheiro/Arquiteto responsável pelo Projeto"_s, e(u"NM_ENGENHEIRO_PROJ"_s));
    linha(g, 3, 2, u"CREA"_s, e(u"CREA_ENGENHEIRO_PROJ"_s));
    linha(g, 4, 0, u"Nº ART/Projeto"_s, e(u"NU_ART_PROJETO"_s));
    linha(g, 4, 2, u"Nº ART/Obra"_s, e(u"NU_ART_OBRA"_s));
    linha(g, 5, 0, u"Nº Indicação Fiscal"_s, e(u"NU_IND_FISCAL"_s));
    linha(g, 5, 2, u"Nº Processo"_s, e(u"NU_PROCESSO"_s));
    for (const auto &[campo, caption, row] :
         {std::tuple{u"TX_ESPEC_OBRA"_s, u"Especificação da Obra"_s, 6}, std::tuple{u"TX_OBS"_s, u"Observações"_s, 7}}) {
        auto *memo = new kvx::KvxdxDBMemo(adicionais);
        memo->setObjectName(u"mem"_s + campo);
        memo->setDataSource(m_dados->dsrObra);
        memo->setDataField(campo);
        memo->setMaximumHeight(60);
        linha(g, row, 0, caption, memo, 3);
    }
    v->addWidget(adicionais);
    v->addStretch(1);
    return page;
}

QWidget *TfrmCadastro::montaObra()
{
    auto *page = new QWidget;
    page->setObjectName(u"tshObra"_s);
    auto *v = new QVBoxLayout(page);

    auto *header = new QFrame(page);
    header->setObjectName(u"pnlObra"_s);
    header->setProperty(kTag, 2);
    auto *g = new QGridLayout(header);
    linha(g, 0, 0, u"Nome da Obra"_s, editor(header, m_dados->dsrObra, u"NM_OBRA"_s));
    auto *outras = new kvx::KvxdxDBLookUpEdit(header);
    outras->setObjectName(u"lcbObrasVinculadas"_s);
    outras->setDataSource(m_dados->dsrObra);
    outras->setDataField(u"ID_OBRA"_s);
    outras->setListSource(m_dados->dsrObrasVinculadas);
    outras->setKeyField(u"ID_OBRA"_s);
    outras->setListField(u"NM_OBRA"_s);
    outras->setReadOnly(true); // it only shows the owner's works
    g->addWidget(outras, 0, 2, 1, 2);
    auto *qualif = new kvx::KvxdxDBPickEdit(header);
    qualif->setObjectName(u"pckQualificacao"_s);
    // Labels and codes pair by position: PROPRIETÁRIO is 51, INCORPORADORA 55, DONO 52 and
    // CONSTRUTORA 53. The code goes to FluxoCadastro::semConstrutor, and a positive answer makes
    // dblTipoVinculoChange clear the constructor's data.
    qualif->setItems({u"PROPRIETÁRIO (Titular do Imóvel e da Obra)"_s, u"INCORPORADORA (Abrangidos pela Lei nº 4.591/64)"_s,
                      u"DONO (Não titular do Imóvel)"_s, u"CONSTRUTORA (Com registro no CREA)"_s},
                     {u"51"_s, u"55"_s, u"52"_s, u"53"_s});
    qualif->setDataSource(m_dados->dsrVinculo);
    qualif->setDataField(u"TP_QUALIFIC_KELM"_s);
    linha(g, 1, 0, u"Responsável pela execução da Obra"_s, qualif, 3);
    auto *alvara = editor(header, m_dados->dsrObra, u"ID_ALVARA"_s);
    auto *alvaraLinha = new QHBoxLayout;
    alvaraLinha->addWidget(alvara);
    auto *botoes = newToolbar(header, u"tlbAlvara"_s, Qt::ClickFocus);
    addButton(botoes, u"tbtAtribuiAlvara"_s, actlMain->action(u"actAtribuiAlvara"_s));
    addButton(botoes, u"tbtLimpaAlvara"_s, actlMain->action(u"actLimpaAlvara"_s));
    alvaraLinha->addWidget(botoes);
    g->addWidget(new QLabel(u"Nº Alvará"_s), 2, 0);
    g->addLayout(alvaraLinha, 2, 1);
    auto *data = new kvx::KvxdxDBDateEdit(header);
    data->setObjectName(u"dedDtAlvara"_s);
    data->setDataSource(m_dados->dsrObra);
    data->setDataField(u"DT_ALVARA"_s);
    linha(g, 2, 2, u"Data Alvará"_s, data);
    v->addWidget(header);

    pgcObra = new QTabWidget(page);
    pgcObra->setObjectName(u"pgcObra"_s);
    auto *enderecos = new QWidget;
    enderecos->setObjectName(u"tshEnderecosObra"_s);
    auto *ev = new QVBoxLayout(enderecos);
    ev->addWidget(montaEndereco(u"Localização:"_s, m_dados->dsrObra, QString(), u"dedDetailCEP"_s, true, false));
    ev->addStretch(1);
    pgcObra->addTab(enderecos, u"Endereços da Obra"_s);
    pgcObra->addTab(rolavel(montaDadosObra()), u"Dados da Obra"_s);

    auto *construtor = new QWidget;
    construtor->setObjectName(u"tshConstrutor"_s);
    auto *cv = new QVBoxLayout(construtor);
    auto *ident = new QGroupBox(u"Identificação:"_s, construtor);
    auto *ig = new QGridLayout(ident);
    auto *tipo = new kvx::KvxdxDBLookUpEdit(ident);
    tipo->setObjectName(u"lcbTipoConstrutor"_s);
    tipo->setDataSource(m_dados->dsrObra);
    tipo->setDataField(u"CS_TIP_RESP_SOL"_s);
    tipo->setListSource(m_dados->dsrTpMat);
    tipo->setKeyField(u"CS_ELEM"_s);
    tipo->setListField(u"NM_ELEM"_s);
    auto *numero = new qor::TDBMatricula(ident);
    numero->setObjectName(u"dmtIdConstrutor"_s);
    numero->setDataSource(m_dados->dsrObra);
    numero->setDataField(u"ID_RESPONSAVEL_SOL"_s);
    segueTipo(numero, m_dados->dsrObra, u"CS_TIP_RESP_SOL"_s);
    linha(ig, 0, 0, u"Tipo"_s, tipo);
    linha(ig, 0, 2, u"Nº CPF/CNPJ"_s, numero);
    linha(ig, 1, 0, u"Nome/Razão Social"_s, editor(ident, m_dados->dsrObra, u"NM_RESPONSAVEL_SOL"_s), 3);
    cv->addWidget(ident);
    cv->addWidget(montaEndereco(u"Localização:"_s, m_dados->dsrObra, u"_SOL"_s, u"dedCepSol"_s, false, false));
    cv->addStretch(1);
    // This page is added without a scroll area, so it is itself the tab's widget. actlMainUpdate
    // passes it to indexOf and dblTipoVinculoChange compares it with currentWidget.
    pgcObra->addTab(construtor, u"Dados do Responsável pela execução da Obra"_s);
    v->addWidget(pgcObra, 1);
    return page;
}

void TfrmCadastro::montaFormulario()
{
    tshForm = addPage(u"tshForm"_s, u"Formulário"_s);
    auto *titulo = createTitlePanel(tshForm, u"pnlTitleForm"_s);
    titulo->setText(u"Dados da Obra/Responsável"_s);
    titulo->setProperty(kTag, 1);
    insertIntoPage(tshForm, titulo);

    pgcCadastro = new QTabWidget(tshForm);
    pgcCadastro->setObjectName(u"pgcCadastro"_s);
    pgcCadastro->setTabPosition(QTabWidget::West);
    // Tab 0 is the owner and tab 1 the work. Code that opens, hides or reacts to these tabs uses
    // the numbers, so their order has to stay.
    pgcCadastro->addTab(rolavel(montaProprietario()), u"CADASTRO DO PROPRIETÁRIO DO IMÓVEL"_s);
    pgcCadastro->addTab(rolavel(montaObra()), u"CADASTRO DA OBRA"_s);
    insertIntoPage(tshForm, pgcCadastro, 1);

    tlbForm = newToolbar(tshForm, u"tlbForm"_s, Qt::ClickFocus);
    addButton(tlbForm, u"tbtNovoRegistro"_s, actlMain->action(u"actNovoRegistro"_s));
    addButton(tlbForm, u"tbtApagaRegistro"_s, actlMain->action(u"actApagaRegistro"_s));
    addSeparator(tlbForm, u"sepForm1"_s);
    addButton(tlbForm, u"tbtSalvaRegistro"_s, actlMain->action(u"actSalvaRegistro"_s));
    addButton(tlbForm, u"tbtCancelaAlteracoes"_s, actlMain->action(u"actCancelaAlteracoes"_s));
    addSeparator(tlbForm, u"sepForm2"_s);
    addButton(tlbForm, u"tbtEmiteAlvaraForm"_s, actlMain->action(u"actEmiteAlvara"_s));
    addButton(tlbForm, u"tbtEmiteHabiteseForm"_s, actlMain->action(u"actEmiteHabitese"_s));
    addButton(tlbForm, u"tbtAlternaFormGrid"_s, actlMain->action(u"actAlternaFormGrid"_s));
    addSeparator(tlbForm, u"sepForm3"_s);
    addButton(tlbForm, u"tbtCloseForm"_s, actClose);
    setPageToolbar(tshForm, tlbForm);

    // Covers changes that arrive through the data source; changes of the editors' texts are
    // covered by the connection in montaAreas.
    connect(m_dados->dsrObra, &db::DataSource::dataChanged, this, [this] { atualizaAreaTotal(); });
}

QList<kvx::KvxQuery *> TfrmCadastro::queries() const
{
    QList<kvx::KvxQuery *> r;
    for (db::Query *q : m_dados->queries())
        if (auto *k = qobject_cast<kvx::KvxQuery *>(q))
            r << k;
    return r;
}

// ---------------------------------------------------------------- creation, show, close

void TfrmCadastro::FormCreate()
{
    WorkDate = QDate::currentDate();
    CurrentYear = qint16(WorkDate.year());
    BrowserOk = vireo::domain::VireoLib::VerificaIE(true);

    // Filling the lists emits currentIndexChanged several times with half-set choices. While
    // m_filtrando is set, FiltraQueryPorData returns at once; the explicit call below then runs it
    // with year and month both in place.
    m_filtrando = true;
    cmbAno->clear();
    cmbAno->addItems(m_dados->listaDeAnos(CurrentYear));
    cmbAno->setCurrentIndex(1);
    // Entry 0 of the month list is not a month, so the month number is also the index: March,
    // month 3, selects entry 3.
    cmbMes->setCurrentIndex(WorkDate.month());
    m_filtrando = false;
    FiltraQueryPorData();

    // The user has to be known before the lines below: the workflow receives the user's id and the
    // layout file is chosen by it. With an empty LayoutFile no layout is read here and none is
    // written in FormClose.
    CityHall = vireo::domain::VireoLib::PegaDadosPrefeitura();
    vireo::domain::VireoLib::PegaUsuarioLogado(this, CurrentUser);
    m_fluxo->idUsuario = CurrentUser.IdUsuario;
    m_fluxo->workDate = WorkDate;
    m_fluxo->currentYear = CurrentYear;
    m_fluxo->seqAlvara = CityHall.SeqAlvara;
    m_fluxo->seqHabitese = CityHall.SeqHabitese;
    LayoutFile = ArquivoLayout::Caminho(CurrentUser.IdUsuario, vireo::domain::VireoLib::AppPath());
    if (!LayoutFile.isEmpty())
        kvxDBGrid->loadLayout(LayoutFile, ArquivoLayout::Secao());
    // Attached again when shown.
    kvxDBGrid->setDataSource(nullptr);
}

// CanEdit is worked out before aplicaAcesso and aplicaCores, which read it. The list is refreshed
// and moved to its first row before the details are refreshed. The grid gets back the data source
// that FormCreate took away only after the rows are in place.
void TfrmCadastro::kvxViewFormShow()
{
    KvxDBViewForm::kvxViewFormShow();
    emprestaNavegador();
    bloqueiaColunasAuditoria();
    CanEdit = RegrasCadastro::PodeEditar(CurrentUser.CsAcesso);
    RefreshMasterQuery();
    kvxMasterQuery->first();
    mostraControlesQBE();
    PageControl->setActivePage(tbsGrid);
    pgcCadastro->setCurrentIndex(0);
    pgcProprietario->setCurrentIndex(0);
    pgcObra->setCurrentIndex(0);
    RefreshDetalhes();
    m_dados->queTpMat->open();
    m_dados->queQualif->open();
    aplicaAcesso();
    aplicaCores();
    kvxDBGrid->setDataSource(kvxMasterSource);
    // The list takes the keyboard once the host has shown its page, so Enter opens the form.
    QTimer::singleShot(0, this, [this] { focoNaLista(); });
}

void TfrmCadastro::focoNaLista()
{
    // The call may come from a timer, and by then another page may be in front or the view hidden.
    // The focus is left alone in that case.
    if (PageControl->activePage() == tbsGrid && kvxDBGrid->view()->isVisible())
        kvxDBGrid->view()->setFocus(Qt::OtherFocusReason);
}

void TfrmCadastro::FormClose(kvx::TCloseAction &action)
{
    KvxDBViewForm::FormClose(action);
    devolveNavegador();
    if (!LayoutFile.isEmpty())
        kvxDBGrid->saveLayout(LayoutFile, ArquivoLayout::Secao());
}

void TfrmCadastro::emprestaNavegador()
{
    // The host's own browser is moved into the preview page, so the host is without it until
    // devolveNavegador runs. Nothing happens if wbrMain is not found or already sits in tbsMain;
    // the second test keeps tbsMain from being noted as its home and the signals from being
    // connected twice.
    QWidget *browser = qobject_cast<QWidget *>(vireo::domain::VireoLib::PegaComponenteDoMain(this, u"wbrMain"_s));
    if (!browser || browser->parentWidget() == tbsMain)
        return;
    m_navegador = browser;
    m_casaNavegador = browser->parentWidget();
    insertIntoPage(tbsMain, browser, 1);
    browser->show();
    if (QWebEngineView *view = navegador()) {
        // No context menu on the documents while the view has the browser.
        view->setContextMenuPolicy(Qt::NoContextMenu);
        connect(view, &QWebEngineView::loadFinished, this, &TfrmCadastro::WebBrowserDownloadComplete);
        connect(view, &QWebEngineView::printFinished, this, &TfrmCadastro::fimDaImpressao);
        connect(view->page(), &QWebEnginePage::pdfPrintingFinished, this,
                [this](const QString &arquivo, bool ok) { fimDoPdf(arquivo, ok); });
    }
}

void TfrmCadastro::devolveNavegador()
{
    if (!m_navegador)
        return;
    // The parent of the host's lblMain is the preferred place to return to, and the parent noted
    // when the browser was borrowed serves if that label is not found. With neither, the browser
    // stays here and m_navegador stays set.
    QWidget *lbl = qobject_cast<QWidget *>(vireo::domain::VireoLib::PegaComponenteDoMain(this, u"lblMain"_s));
    QWidget *casa = lbl ? lbl->parentWidget() : m_casaNavegador.data();
    if (!casa)
        return;
    if (QWebEngineView *view = navegador()) {
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        // Cuts the signals of view and page to this form. Otherwise pages that the host loads or
        // prints later would still call the handlers here.
        disconnect(view, nullptr, this, nullptr);
        disconnect(view->page(), nullptr, this, nullptr);
    }
    m_navegador->setParent(casa);
    if (auto *box = qobject_cast<QBoxLayout *>(casa->layout()))
        box->addWidget(m_navegador, 1);
    m_navegador->show();
    m_navegador = nullptr;
}

void TfrmCadastro::bloqueiaColunasAuditoria()
{
    const bool liberadas = RegrasCadastro::ColunasAuditoriaLiberadas(CurrentUser.CsAcesso);
    // A column that the grid does not have is skipped.
    for (const QString &c : RegrasCadastro::ColunasAuditoria())
        if (vireo::ui::GridColumn *col = kvxDBGrid->columnByField(c))
            col->setChooserLocked(!liberadas);
}

void TfrmCadastro::aplicaAcesso()
{
    // The level is set on the queries themselves, besides the actions that actlMainUpdate
    // disables, because the editors are bound to the fields and do not go through an action.
    const kvx::KvxQueryAccessLevel nivel = CanEdit ? kvx::qtalFullAccess : kvx::qtalQueryOnly;
    for (kvx::KvxQuery *q : queries())
        q->SetKVXAccessLevel(nivel);
}

void TfrmCadastro::aplicaCores()
{
    const auto pinta = [](QWidget *w, unsigned rgb) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(QRgb(rgb)));
        w->setPalette(p);
    };
    for (QWidget *w : findChildren<QWidget *>()) {
        const QVariant tag = w->property(kTag);
        // An unset property would convert to 0, the number of the preview title. Without this test
        // each unmarked widget would be treated as that panel.
        if (!tag.isValid())
            continue;
        if (const std::optional<unsigned> cor = RegrasCadastro::CorDoPainel(tag.toInt(), CanEdit))
            pinta(w, *cor);
    }
    // Comes after the loop, because pnlTitle carries number 0 and the loop may have given it that
    // panel's colour.
    pinta(pnlTitle, RegrasCadastro::CorDoTituloPreview());
}

void TfrmCadastro::mostraControlesQBE()
{
    // actlMainUpdate calls this at each update, so a stack is switched only when it shows the
    // wrong page.
    const int i = kvxMasterQuery->QBEMode() ? 1 : 0;
    if (m_tipoQbe->currentIndex() != i)
        m_tipoQbe->setCurrentIndex(i);
    if (m_numeroQbe->currentIndex() != i)
        m_numeroQbe->setCurrentIndex(i);
}

void TfrmCadastro::atualizaAreaTotal()
{
    // The area editors are connected before the total's own box is created, so a text change
    // during the build has to be ignored.
    if (!edtAreaTotal)
        return;
    const db::FormatSettings &f = m_dados->queObra->formatSettings();
    // Reads the texts in the editors and not the fields, so the total follows what is being typed.
    // An editor that is not found counts as 0.
    const auto valor = [&](const char *nome) {
        auto *e = findChild<TAreaEdit *>(u"cue"_s + QString::fromLatin1(nome));
        return e ? Valores::TextToValue(e->text(), f) : 0.0;
    };
    // Demolished area is subtracted and renovated area is left out: 100 existing, 50 new, 20 added
    // and 30 demolished give 140, whatever stands under "Reforma".
    const double total = valor("VL_AREA_EXISTENTE") + valor("VL_AREA_CONSTR") + valor("VL_AREA_ACRES")
                         - valor("VL_AREA_DEMOL");
    edtAreaTotal->setText(Valores::FormataValor(f.formatFloat(total, u"0.00"_s), f.decimalSeparator));
}

// ---------------------------------------------------------------- handlers

void TfrmCadastro::FiltraQueryPorData()
{
    // The year list is empty until FormCreate fills it, and there is no period to filter by before
    // that.
    if (m_filtrando || cmbAno->count() == 0)
        return;
    std::optional<int> ano;
    if (cmbAno->currentIndex() > 0)
        ano = cmbAno->currentText().toInt();
    // Year entry 0 goes in as an empty optional, another entry as the number in its text, and the
    // month as its index. The remembered work and certificate are copied back afterwards, because
    // the filter may have changed them.
    m_dados->filtraPorData(ano, cmbMes->currentIndex(), WorkDate.isValid() ? WorkDate : QDate::currentDate());
    ReturnWorkId = m_dados->returnWorkId;
    ReturnCertificateNo = m_dados->returnCertificateNo;
    if (kvxDBGrid->dataSource() && !kvxMasterQuery->isEmpty())
        kvxDBGrid->view()->scrollTo(kvxDBGrid->view()->currentIndex());
}

void TfrmCadastro::RefreshDetalhes() { m_dados->refreshDetalhes(); }

void TfrmCadastro::RefreshHabitese(bool novaObra) { m_dados->refreshHabitese(novaObra); }

void TfrmCadastro::RefreshMasterQuery() { m_dados->refreshMasterQuery(); }

void TfrmCadastro::RestauraGridPadrao()
{
    if (kvx::ShowConfirmation(u"Durante a restauração do Grid para a configuração padrão, esta janela será "
                              u"fechada.\r\rConfirma a restauração?"_s)
        != kvx::mrYes)
        return;
    ArquivoLayout::RestauraPadrao(LayoutFile);
    // Not saved again at close: the next opening shows the design layout.
    LayoutFile.clear();
    CloseView();
}

void TfrmCadastro::ToolButton5Click()
{
    // Every row of the list, not only those read so far.
    kvxMasterQuery->fetchAll();
    vireo::ui::GridPrinter impressao(kvxDBGrid->snapshot());
    impressao.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
    impressao.setPageHeader({QString(), u"VireoPref"_s, QString()});
    impressao.setPageFooter({QString(), QString(), u"[Página # de #]"_s});
    impressao.printWithDialog(this);
}

void TfrmCadastro::MostraFormulario()
{
    if (!kvxMasterQuery->isActive())
        return;
    PageControl->setActivePage(tshForm);
}

bool TfrmCadastro::kvxDBGridKeyDown(QKeyEvent *event)
{
    // The keypad's Enter arrives with KeypadModifier set; masking it out lets both Enter keys open
    // the form. Combinations such as Ctrl+Enter go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        kvx::RunGuarded([this] { tbtExtra2_TabListaClick(); });
        return true;
    }
    // Insert and Delete follow the commands' rules (nothing for a consulting user).
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        if (CanEdit && actlMain->action(u"actNovaObra"_s)->isEnabled())
            kvx::RunGuarded([this] { tbtInclui_TabListaClick(); });
        // The key counts as handled even when the command is not allowed, so the base class does
        // not act on it instead.
        return true;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (CanEdit && actlMain->action(u"actApagaObra"_s)->isEnabled())
            kvx::RunGuarded([this] { tbtExclui_TabListaClick(); });
        return true;
    }
    return KvxDBViewForm::kvxDBGridKeyDown(event);
}

// Gathers the state of queries, grid and editors in one Estado, lets Habilitacao::de work out what
// is allowed, and applies the answer to actions, tabs and editors. What only the view knows is
// added here: the active page, CanEdit, the borrowed browser and a running print.
void TfrmCadastro::actlMainUpdate()
{
    KvxDBViewForm::actlMainUpdate();
    CadastroDados &d = *m_dados;
    const auto editando = [](kvx::KvxQuery *q) { return q && q->isEditing() && q->canModify(); };
    const auto kq = [](db::Query *q) { return qobject_cast<kvx::KvxQuery *>(q); };
    Habilitacao::Estado e;
    e.acesso = CurrentUser.CsAcesso;
    e.linhas = kvxMasterQuery->isActive() ? kvxMasterQuery->recordCount() : 0;
    if (kvxDBGrid->view() && kvxDBGrid->view()->selectionModel())
        e.selecionadas = int(kvxDBGrid->view()->selectionModel()->selectedRows().size());
    e.masterNavegando = kvxMasterQuery->state() == db::DataSetState::Browse;
    e.qbe = kvxMasterQuery->QBEMode();
    // With no rows, or with the example row in front, there is no work to read, so the two flags
    // keep their defaults.
    if (e.linhas > 0 && !e.qbe) {
        e.alvaraDaLinha = !kvxMasterQuery->fieldByName(u"ID_ALVARA"_s)->asString().trimmed().isEmpty();
        e.habiteseDaLinha = !kvxMasterQuery->fieldByName(u"ID_HABITESE"_s)->asString().trimmed().isEmpty();
    }
    e.browserOk = BrowserOk;
    e.responsavelEditando = editando(kq(d.queResponsavel));
    e.responsavelInserindo = d.queResponsavel->state() == db::DataSetState::Insert;
    e.obraNavegando = d.queObra->state() == db::DataSetState::Browse;
    e.obraEditando = editando(kq(d.queObra));
    e.obraInserindo = d.queObra->state() == db::DataSetState::Insert;
    e.obraModificavel = kq(d.queObra) && kq(d.queObra)->canModify();
    e.obraVazia = !d.queObra->isActive() || d.queObra->isEmpty();
    if (d.queObra->isActive() && !e.obraVazia) {
        e.obraTemChave = !d.queObra->fieldByName(u"ID_OBRA"_s)->isNull();
        e.obraTemAlvara = !d.queObra->fieldByName(u"ID_ALVARA"_s)->asString().trimmed().isEmpty();
    }
    e.vinculoEditando = editando(kq(d.queVinculo));
    e.habiteseEditando = d.queHabitese->isEditing();
    e.habiteseTemNumero = d.queHabitese->isActive() && !d.queHabitese->isEmpty()
                          && !d.queHabitese->fieldByName(u"ID_HABITESE"_s)->asString().trimmed().isEmpty();
    e.qualificacao51 = d.queVinculo->isActive()
                       && FluxoCadastro::semConstrutor(d.queVinculo->fieldByName(u"TP_QUALIFIC_KELM"_s)->asString());
    e.seqAlvara = CityHall.SeqAlvara;
    // Looks at the editor's text, because a number just typed may not have reached the field yet.
    // A missing editor counts as empty.
    auto *alvara = findChild<QLineEdit *>(u"dedID_ALVARA_dsrObra"_s);
    e.editorAlvaraVazio = !alvara || alvara->text().trimmed().isEmpty();
    const Habilitacao h = Habilitacao::de(e);

    // Touches an action only when its state differs. The action is used without a null test, so
    // each name passed in has to exist in actlMain by the first update.
    const auto liga = [this](const char16_t *nome, bool sim) {
        QAction *a = actlMain->action(QString::fromUtf16(nome));
        if (a->isEnabled() != sim)
            a->setEnabled(sim);
    };
    // True for every page but the form, so the preview page follows the list's rules for issuing
    // documents too.
    const bool naLista = PageControl->activePage() != tshForm;
    liga(u"actDadosObra", h.dadosObra);
    liga(u"actNovaObra", h.novaObra && CanEdit);
    liga(u"actApagaObra", h.apagaObra && CanEdit);
    // Documents need the host's browser too; printing waits for the last print to report.
    const bool documentos = navegador() && !m_imprimindo;
    liga(u"actEmiteAlvara", documentos && (naLista ? h.emiteAlvaraLista : h.emiteAlvara));
    liga(u"actEmiteHabitese", documentos && (naLista ? h.emiteHabiteseLista : h.emiteHabitese));
    liga(u"actDocumentos", documentos && BrowserOk && h.dadosObra);
    const bool previa = PageControl->activePage() == tbsMain && navegador();
    liga(u"actImprimir", previa && !m_imprimindo);
    liga(u"actSalvaPdf", previa && !m_imprimindo);
    liga(u"actImprimeGrid", h.exportaImprime);
    actXLSExport->setEnabled(h.exportaImprime);
    liga(u"actNovoRegistro", h.novoRegistro);
    liga(u"actApagaRegistro", h.apagaRegistro);
    liga(u"actSalvaRegistro", h.salvaRegistro);
    liga(u"actCancelaAlteracoes", h.cancelaAlteracoes);
    liga(u"actAlternaFormGrid", h.alternaFormGrid && kvxMasterQuery->isActive());
    liga(u"actRenovar", !d.queObra->isEditing() && !d.queResponsavel->isEditing());
    liga(u"actAtribuiAlvara", h.atribuiAlvara && CanEdit);
    liga(u"actLimpaAlvara", h.limpaAlvara && CanEdit);
    // Index 3 is the first letter after "tbt": A in tbtAtribuiAlvara, L in tbtLimpaAlvara. It
    // picks the permission that applies to the button. Visibility follows that permission alone,
    // while the two actions above also need CanEdit.
    for (const char16_t *b : {u"tbtAtribuiAlvara", u"tbtLimpaAlvara"})
        if (auto *w = findChild<QWidget *>(QString::fromUtf16(b)))
            w->setVisible(b[3] == u'A' ? h.atribuiAlvara : h.limpaAlvara);

    if (auto *tipo = findChild<QWidget *>(u"lcbTipoResponsavel"_s))
        tipo->setEnabled(h.tipoNumeroResponsavel);
    if (auto *numero = findChild<QWidget *>(u"dmtIdResponsavel"_s))
        numero->setEnabled(h.tipoNumeroResponsavel);
    if (pgcCadastro && pgcCadastro->isTabVisible(1) != h.abaObra)
        pgcCadastro->setTabVisible(1, h.abaObra);
    for (const char16_t *n : {u"dedNM_OBRA_dsrObra", u"pgcObra", u"pckQualificacao"})
        if (auto *w = findChild<QWidget *>(QString::fromUtf16(n)); w && w->isEnabled() != h.dadosDaObra)
            w->setEnabled(h.dadosDaObra);
    if (pgcObra) {
        const int construtor = pgcObra->indexOf(findChild<QWidget *>(u"tshConstrutor"_s));
        if (construtor >= 0 && pgcObra->isTabVisible(construtor) != h.abaConstrutor)
            pgcObra->setTabVisible(construtor, h.abaConstrutor);
    }
    // A certificate's number can be typed only while its row is being inserted; for an existing
    // row the column is read-only.
    grdHabitese->columnByField(u"ID_HABITESE"_s)->setReadOnly(d.queHabitese->state() != db::DataSetState::Insert);

    // Kinds and areas: new construction or total demolition against addition and renovation.
    if (!naLista && d.queObra->isActive() && !d.queObra->isEmpty()) {
        // Reads pick lists and plain editors alike. A name that is not found, or a widget of
        // another kind, gives an empty text.
        const auto textoDe = [this](const char16_t *n) {
            auto *w = findChild<QWidget *>(QString::fromUtf16(n));
            auto *c = qobject_cast<QComboBox *>(w);
            if (c)
                return c->currentText();
            auto *l = qobject_cast<QLineEdit *>(w);
            return l ? l->text() : QString();
        };
        // desliga tells whether the addition and renovation editors are to be switched off. The
        // test isEnabled() == desliga holds just when an editor is in the wrong state: with
        // desliga true, an enabled editor gets disabled and a disabled one is left alone.
        const bool desliga = m_fluxo->aplicaTiposEAreas(textoDe(u"pckConstrCONSTR"), textoDe(u"pckOcupCONSTR"));
        for (const char16_t *n : {u"pckOcupACRES", u"pckConstrACRES", u"cueVL_AREA_ACRES", u"pckOcupREFOR",
                                  u"pckConstrREFOR", u"cueVL_AREA_REFOR"})
            if (auto *w = findChild<QWidget *>(QString::fromUtf16(n)); w && w->isEnabled() == desliga)
                w->setEnabled(!desliga);
    }
    mostraControlesQBE();
}

// ---------------------------------------------------------------- the workflow

void TfrmCadastro::ligaFluxo()
{
    // Attaches an exit handler to an editor found by name. The filter belongs to the editor, so
    // nothing here has to delete it, and a name that is not found is skipped.
    const auto sai = [this](const char16_t *nome, void (TfrmCadastro::*handler)()) {
        if (auto *w = findChild<QWidget *>(QString::fromUtf16(nome)))
            new AoSair(w, [this, handler] { (this->*handler)(); });
    };
    sai(u"dedID_ALVARA_dsrObra", &TfrmCadastro::dedAlvaraExit);
    sai(u"dedDtAlvara", &TfrmCadastro::VerificaData);
    sai(u"dedNM_OBRA_dsrObra", &TfrmCadastro::dedNomeObraExit);
    if (auto *qbe = findChild<qor::TDBMatricula *>(u"dmtQBEIdResponsavel"_s))
        connect(qbe, &qor::TMatriculaEdit::exited, this, [this] { kvx::RunGuarded([this] { medMatriculaQBEExit(); }); });
    // An empty Mensagem means the editor has nothing to report about the number. The example
    // editor is not in this list because medMatriculaQBEExit shows its message itself.
    for (const char16_t *n : {u"dmtIdResponsavel", u"dmtIdConstrutor"})
        if (auto *numero = findChild<qor::TDBMatricula *>(QString::fromUtf16(n)))
            connect(numero, &qor::TMatriculaEdit::exited, this, [numero] {
                if (!numero->Mensagem().isEmpty())
                    kvx::ShowError(numero->Mensagem());
            });
    // A number carried from the check-digit calculator arrives on the clipboard.
    for (const char16_t *n : {u"dmtQBEIdResponsavel", u"dmtIdConstrutor"})
        if (auto *numero = findChild<QWidget *>(QString::fromUtf16(n)))
            new AoClicar(numero, [numero] { qor::CapturaClipBoard(numero); });
    m_dados->queObra->afterInsert = [this](db::DataSet &) { m_fluxo->obraInserida(); };
    // The view's PermitOnEdit is copied only after obraEmEdicao has run; ToolButton46Click copies
    // it again after a save.
    m_dados->queObra->beforeEdit = [this](db::DataSet &) {
        m_fluxo->obraEmEdicao();
        PermitOnEdit = m_fluxo->permitOnEdit;
    };
    // The call waits for the event loop, so the change of the field is finished before
    // dblTipoVinculoChange clears the constructor's data and perhaps leaves the tab.
    m_dados->queVinculo->addField(u"TP_QUALIFIC_KELM"_s)->onChange = [this](db::Field &) {
        QTimer::singleShot(0, this, [this] { kvx::RunGuarded([this] { dblTipoVinculoChange(); }); });
    };
    connect(pgcCadastro, &QTabWidget::currentChanged, this, [this](int i) {
        // Showing the work's tab with no work row starts one.
        if (i == 1 && m_dados->queObra->isActive() && m_dados->queObra->isEmpty() && !m_dados->queObra->isEditing()
            && CanEdit)
            kvx::RunGuarded([this] { m_fluxo->novaObra(); });
    });
    ligaHabitese();
}

void TfrmCadastro::ligaHabitese()
{
    db::Query *h = m_dados->queHabitese;
    h->beforeInsert = [this](db::DataSet &) {
        // No certificate without its saved work.
        if (!m_fluxo->antesDeInserirHabitese())
            throw db::Abort();
    };
    h->afterInsert = [this](db::DataSet &) { m_fluxo->habiteseInserido(); };
    // A post ends in Abort here even when the certificate was written, so a caller cannot judge
    // the outcome by it. gravaHabitesePendente looks at isEditing afterwards instead.
    h->beforePost = [this](db::DataSet &) {
        // The workflow writes the certificate in its own transaction with its number drawn
        // and reopens the list on it; the data set's own post has nothing left to do.
        m_fluxo->salvaHabitese();
        ExpectedCertificateSeq = m_fluxo->expectedCertificateSeq;
        ReturnCertificateNo = m_dados->returnCertificateNo;
        throw db::Abort();
    };
    // The remembered certificate may be the one being deleted. With its number cleared,
    // voltaParaLista looks for the row by the work alone.
    h->beforeDelete = [this](db::DataSet &) {
        ReturnCertificateNo.clear();
        m_dados->returnCertificateNo.clear();
    };
    h->fieldByName(u"CS_TIP_HABITESE"_s)->onChange = [this](db::Field &) { m_fluxo->tipoHabiteseMudou(); };
    h->fieldByName(u"AREA"_s)->onSetText = [this](db::Field &, const QString &texto) { m_fluxo->textoDaArea(texto); };

    // Leaving the certificate list for another control of the view writes the row typed
    // there, as moving to another row would; "Emitir Habite-se" waits for a written one.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        // One of the two is null when the application gains or loses the focus, so a switch to
        // another program writes nothing. Only a step from the certificate list or its navigator
        // to another control of this view goes on.
        if (!antes || !agora || foraDasCertidoes(antes) || !foraDasCertidoes(agora) || !isAncestorOf(agora))
            return;
        // Waits until the focus has settled and checks it again, since by then it may be back in
        // the list or in another window.
        QTimer::singleShot(0, this, [this] {
            QWidget *foco = QApplication::focusWidget();
            if (foco && isAncestorOf(foco) && foraDasCertidoes(foco))
                gravaHabitesePendente();
        });
    });
}

bool TfrmCadastro::foraDasCertidoes(const QWidget *w) const
{
    // The navigator counts as part of the list. Its buttons act on the row being typed, so a click
    // on Cancel, for example, must not write that row first.
    return w != grdHabitese && !grdHabitese->isAncestorOf(w) && w != navHabitese && !navHabitese->isAncestorOf(w);
}

// Called by gravaHabitesePendente when the open cell or the row is refused. The grid gets the
// focus, so the clerk can go on with that row.
void TfrmCadastro::mostraHabitese()
{
    PageControl->setActivePage(tshForm);
    pgcCadastro->setCurrentIndex(1);
    if (auto *pagina = findChild<QWidget *>(u"tshDadosObra"_s))
        pgcObra->setCurrentWidget(pagina);
    grdHabitese->view()->setFocus(Qt::OtherFocusReason);
}

// Returns true when no row is being typed, when an untouched row was dropped and when the row was
// written. False means the open cell or the row was refused, and callers about to save, leave or
// close then stop. A call made while a write is already under way returns true without starting
// another.
bool TfrmCadastro::gravaHabitesePendente()
{
    db::Query *h = m_dados->queHabitese;
    if (m_gravandoHabitese || !h->isActive() || !h->isEditing())
        return true;
    // Stays set until the method is left, by whatever path. eventFilter reads it too and lets
    // clicks through in the meantime.
    const QScopedValueRollback<bool> gravando(m_gravandoHabitese, true);
    if (!grdHabitese->closeEditor()) {
        mostraHabitese();
        return false;
    }
    // A row that the workflow reports as untouched is cancelled and not posted, so a certificate
    // merely started does not hold the clerk back.
    if (m_fluxo->habiteseIntocado()) {
        kvx::RunGuarded([h] { h->cancel(); });
        return true;
    }
    kvx::RunGuarded([h] { h->post(); });
    // The state tells the outcome: a row that is still being edited was not written.
    if (!h->isEditing())
        return true;
    mostraHabitese();
    return false;
}

bool TfrmCadastro::eventFilter(QObject *watched, QEvent *event)
{
    // A click anywhere else in the view, a greyed button included, writes the certificate
    // first; a refused one keeps the click from acting.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !m_gravandoHabitese
        && m_dados->queHabitese->isEditing()) {
        // The filter sits on qApp and also sees events of other windows; isAncestorOf limits it to
        // widgets of this view. Clicks on the certificate grid and its navigator pass, so work on
        // the row can go on.
        auto *w = static_cast<QWidget *>(watched);
        if (isAncestorOf(w) && foraDasCertidoes(w) && !gravaHabitesePendente())
            return true;
    }
    return KvxDBViewForm::eventFilter(watched, event);
}

void TfrmCadastro::FormCloseQuery(bool &canClose)
{
    KvxDBViewForm::FormCloseQuery(canClose);
    // The certificate comes first: if it is refused, the || stops there and the question about the
    // work is not asked. If the base class has already refused, neither is tried.
    if (canClose && (!gravaHabitesePendente() || !gravaCadastroPendente()))
        canClose = false;
}

bool TfrmCadastro::gravaCadastroPendente()
{
    if (!m_fluxo->emEdicao())
        return true;
    // Moves the focus before asking, so that the exit checks of the current editor are done; an
    // editor that holds on to the focus keeps the view open.
    if (!formularioEmFoco())
        return false;
    switch (kvx::ShowQuestion(
        u"As alterações da Obra/Responsável não foram gravadas.\r\rDeseja gravá-las antes de fechar?"_s)) {
    case kvx::mrYes: {
        // Starts as false, so a save that breaks off before it returns keeps the view open, just
        // as a refused one does.
        bool gravou = false;
        kvx::RunGuarded([&] { gravou = m_fluxo->salva(); });
        return gravou;
    }
    case kvx::mrNo:
        m_fluxo->cancela();
        return true;
    // Any other answer keeps the view open, with the changes still pending.
    default:
        return false;
    }
}

bool TfrmCadastro::formularioEmFoco()
{
    // Leaving the editor runs its exit handlers (a postal lookup, say); one that keeps the
    // focus stops the save.
    QWidget *antes = QApplication::focusWidget();
    tlbForm->setFocusPolicy(Qt::StrongFocus);
    tlbForm->setFocus(Qt::OtherFocusReason);
    // False only if a widget of the form had the focus in the active window and the toolbar did
    // not get it. With no earlier focus, an inactive window or an earlier focus outside the form,
    // a toolbar without the focus proves nothing, so the answer is true.
    return !antes || !isActiveWindow() || QApplication::focusWidget() == tlbForm || !tshForm->isAncestorOf(antes);
}

// Leaves example mode, reopens the list if its period has changed, refreshes it and finds the
// remembered row again. The page is switched before focoNaLista is called, because that method
// does nothing unless the list is in front.
void TfrmCadastro::voltaParaLista()
{
    if (kvxMasterQuery->QBEMode())
        kvxMasterQuery->ExecQBE();
    // The entry of a new work widened the period.
    if (kvxMasterQuery->paramByName(u"DT_INICIO"_s).value() != QVariant(m_dados->filterStart())
        || kvxMasterQuery->paramByName(u"DT_FIM"_s).value() != QVariant(m_dados->filterEnd())) {
        kvxMasterQuery->close();
        kvxMasterQuery->paramByName(u"DT_INICIO"_s).setValue(m_dados->filterStart());
        kvxMasterQuery->paramByName(u"DT_FIM"_s).setValue(m_dados->filterEnd());
        kvxMasterQuery->open();
    }
    RefreshMasterQuery();
    // The view's own keys are put back after the refresh, so the search below uses them and not
    // what the refresh may have left in m_dados.
    m_dados->returnWorkId = ReturnWorkId;
    m_dados->returnCertificateNo = ReturnCertificateNo;
    // Without a certificate number the work alone identifies the row: work 57 is then located by
    // ID_OBRA 57. With a certificate number, or with no work remembered, voltaParaLinhaSalva does
    // the search.
    if (!ReturnWorkId.isEmpty() && ReturnCertificateNo.isEmpty())
        kvxMasterQuery->locate(u"ID_OBRA"_s, ReturnWorkId.toInt());
    else
        m_dados->voltaParaLinhaSalva();
    kvxDBGrid->rearrange();
    PageControl->setActivePage(tbsGrid);
    if (!kvxMasterQuery->isEmpty())
        kvxDBGrid->view()->scrollTo(kvxDBGrid->view()->currentIndex());
    focoNaLista();
}

// One command for both directions. On the form it writes the pending certificate and returns to
// the list. From another page it notes the current row, refreshes the certificates and opens the
// form. The row is noted first because voltaParaLista needs it to find the way back.
void TfrmCadastro::tbtExtra2_TabListaClick()
{
    if (PageControl->activePage() == tshForm) {
        if (!gravaHabitesePendente())
            return;
        voltaParaLista();
        return;
    }
    if (!kvxMasterQuery->isActive())
        return;
    m_dados->salvaIdObraIdHabitese();
    ReturnWorkId = m_dados->returnWorkId;
    ReturnCertificateNo = m_dados->returnCertificateNo;
    RefreshHabitese(false);
    MostraFormulario();
}

void TfrmCadastro::tbtInclui_TabListaClick()
{
    // The current row is noted before the period is widened and the list refreshed, so a later
    // return can look for it. The list then enters example mode for the owner's kind and number,
    // and medMatriculaQBEExit takes over when the number is left.
    m_dados->salvaIdObraIdHabitese();
    ReturnWorkId = m_dados->returnWorkId;
    ReturnCertificateNo = m_dados->returnCertificateNo;
    PageControl->setActivePage(tshForm);
    m_fluxo->alargaPeriodo();
    RefreshMasterQuery();
    kvxMasterQuery->SetQBE();
    pgcCadastro->setCurrentIndex(0);
    // Brings the example editors to the front before one of them gets the focus.
    mostraControlesQBE();
    if (auto *tipo = findChild<QWidget *>(u"lcbQBETipoResponsavel"_s))
        tipo->setFocus(Qt::OtherFocusReason);
}

void TfrmCadastro::medMatriculaQBEExit()
{
    auto *numero = findChild<qor::TDBMatricula *>(u"dmtQBEIdResponsavel"_s);
    if (!kvxMasterQuery->QBEMode())
        return;
    if (numero && !numero->Mensagem().isEmpty()) {
        kvx::ShowError(numero->Mensagem());
        return;
    }
    // Kind and number are read before ExecQBE ends the example. If either is missing, the example
    // stays open and the clerk can go on typing.
    const QString tipo = kvxMasterQuery->fieldByName(u"CS_TIP_RESP"_s)->asString();
    const QString id = kvxMasterQuery->fieldByName(u"ID_RESPONSAVEL"_s)->asString();
    if (tipo.isEmpty() || id.isEmpty())
        return;
    kvxMasterQuery->ExecQBE();
    m_fluxo->novaObraPara(tipo, id);
    mostraControlesQBE();
}

void TfrmCadastro::ToolButton43Click()
{
    if (!gravaHabitesePendente())
        return;
    // The work is started before the tab is shown, because the handler of currentChanged starts
    // one itself when it finds neither a row nor an edit under way.
    m_fluxo->novaObra();
    pgcCadastro->setCurrentIndex(1);
}

void TfrmCadastro::ToolButton44Click()
{
    // Only a deletion reported as done leaves the form.
    if (m_fluxo->apagaDoFormulario())
        voltaParaLista();
}

void TfrmCadastro::tbtExclui_TabListaClick() { m_fluxo->apagaDaLista(); }

void TfrmCadastro::ToolButton46Click()
{
    // The current editor gives up the focus first, so its exit checks are finished; then the
    // certificate row is written, and only then is the work saved. A refusal at either step ends
    // the command before salva is called.
    if (!formularioEmFoco() || !gravaHabitesePendente())
        return;
    if (!m_fluxo->salva())
        return;
    // Copied only after a successful save, since voltaParaLista uses these keys to look for the
    // row.
    PermitOnEdit = m_fluxo->permitOnEdit;
    ReturnWorkId = m_dados->returnWorkId;
    ReturnCertificateNo = m_dados->returnCertificateNo;
}

void TfrmCadastro::ToolButton47Click()
{
    // The result is not needed here: a cancel goes ahead even if an editor keeps the focus.
    formularioEmFoco();
    const bool insercao = m_fluxo->cancela();
    // After a cancelled insertion, or with the example still open, the view returns to the list.
    // Cancelling a change to an existing work stays on the form. The certificates are refreshed in
    // both cases.
    if (kvxMasterQuery->QBEMode() || insercao)
        voltaParaLista();
    RefreshHabitese(false);
}

void TfrmCadastro::sbtSeqAlvaraClick() { m_fluxo->atribuiAlvara(); }

void TfrmCadastro::sbtSeqLimpaClick() { m_fluxo->limpaAlvara(); }

void TfrmCadastro::dedAlvaraExit() { m_fluxo->saiuDoAlvara(); }

void TfrmCadastro::VerificaData()
{
    auto *data = findChild<kvx::KvxdxDBDateEdit *>(u"dedDtAlvara"_s);
    if (!data)
        return;
    // The exit handler runs before the editor writes its text to the field: check what was
    // typed. A text that is no date is the field's own message when the editor writes it.
    QDateTime digitada;
    if (!data->text().trimmed().isEmpty()) {
        const auto lida = m_dados->queObra->formatSettings().parseDateTime(data->text());
        if (!lida)
            return;
        digitada = *lida;
    }
    // An empty text arrives here as an invalid QDateTime, so the workflow decides about a missing
    // date as well. An empty answer means there is no objection.
    const QString erro = m_fluxo->verificaDataAlvara(digitada);
    if (!erro.isEmpty()) {
        kvx::ShowError(erro);
        data->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmCadastro::dedNomeObraExit()
{
    const QString erro = m_fluxo->verificaNomeObra();
    if (erro.isEmpty())
        return;
    kvx::ShowError(erro);
    // actlMainUpdate can disable this editor, and a disabled widget cannot take the focus.
    if (auto *nome = findChild<QWidget *>(u"dedNM_OBRA_dsrObra"_s); nome && nome->isEnabled())
        nome->setFocus(Qt::OtherFocusReason);
}

void TfrmCadastro::dblTipoVinculoChange()
{
    // The call comes late, from a timer, so the query may have been closed in the meantime; the
    // code is read again here.
    if (!m_dados->queVinculo->isActive()
        || !FluxoCadastro::semConstrutor(m_dados->queVinculo->fieldByName(u"TP_QUALIFIC_KELM"_s)->asString()))
        return;
    m_fluxo->limpaConstrutor();
    // If the constructor's page is in front, the view moves to the first tab, since that page's
    // data has just been cleared.
    if (pgcObra && pgcObra->currentWidget() == findChild<QWidget *>(u"tshConstrutor"_s))
        pgcObra->setCurrentIndex(0);
}

// ---------------------------------------------------------------- addresses

GrupoEndereco TfrmCadastro::grupoDoEditor(const TCepEdit *editor) const
{
    // The object name decides which data set and field suffix belong to the editor. Upper case
    // makes the comparison ignore case, so dedDetailCEP matches "DEDDETAILCEP". The last return
    // serves dedCepSol and any name not tested above, so a further CEP editor needs its own test
    // here.
    const QString nome = editor->objectName().toUpper();
    if (nome == u"DEDMASTERCEP"_s)
        return GrupoEndereco::de(*m_dados->queResponsavel, QString(), true);
    if (nome == u"DEDMASTERCORRCEP"_s)
        return GrupoEndereco::de(*m_dados->queResponsavel, u"_CORR"_s, false);
    if (nome == u"DEDDETAILCEP"_s)
        return GrupoEndereco::de(*m_dados->queObra, QString(), true);
    return GrupoEndereco::de(*m_dados->queObra, u"_SOL"_s, false);
}

void TfrmCadastro::dedMasterCepEnter(TCepEdit *editor)
{
    // Keeps the text found on entry. It is not renewed when a CEP is taken from the clipboard, so
    // the exit handler can hand both the old and the new one to SaiDoCep.
    CepOnEnter = editor->text();
    QClipboard *clipboard = QApplication::clipboard();
    const QString trazido = clipboard->text().trimmed();
    // The host's postal-code lookup leaves the chosen CEP on the clipboard.
    if (RegrasCadastro::ClipboardTrazCep(trazido, CepOnEnter) && editor->dataLink()->edit()) {
        editor->selectAll();
        editor->setText(trazido);
        // The text was set by code and not typed, so the link is told that there is a change.
        editor->dataLink()->setModified();
        clipboard->clear();
        // Leaving the editor at once runs the lookup with the new CEP.
        if (QWidget *pai = editor->parentWidget())
            pai->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The clipboard is emptied whether or not it held a CEP, so its text is offered to one CEP
    // editor and not again to the next one entered.
    clipboard->clear();
}

void TfrmCadastro::dedMasterCepExit(TCepEdit *editor)
{
    if (!editor->field())
        return;
    const GrupoEndereco grupo = grupoDoEditor(editor);
    const QString erro = grupo.SaiDoCep(editor->text(), CepOnEnter);
    if (!erro.isEmpty()) {
        kvx::ShowError(erro);
        // Taking the focus back also makes formularioEmFoco return false, which stops a save while
        // the CEP is refused.
        editor->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmCadastro::actTabCepExecute()
{
    // Moving the focus to the toolbar runs the current editor's exit handlers, and an editor that
    // keeps the focus ends the command. While the form page is hidden the toolbar cannot take the
    // focus either, so F5 does nothing from the list.
    tlbForm->setFocus(Qt::OtherFocusReason);
    if (!tlbForm->hasFocus() && QApplication::focusWidget() != tlbForm)
        return;
    // The lookup is the host's own action. The CEP chosen there comes back on the clipboard, and
    // dedMasterCepEnter picks it up when a CEP editor is entered.
    if (auto *action = qobject_cast<QAction *>(vireo::domain::VireoLib::PegaComponenteDoMain(this, u"actTabCep"_s)))
        action->trigger();
}
