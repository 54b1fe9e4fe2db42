/*
 * Looks up postal codes in a read-only grid, from a code, a piece of a street name and a
 * municipality. The boxes feed typedSearch(), whose PesquisaCep both decides whether the search
 * action is enabled and builds the statement that Pesquisa() runs. Each search opens a new query
 * and puts it in the place of kvxMasterQuery, so that member must be read afresh and not kept
 * across a search. From the result, the user can send the current code to the clipboard, which
 * closes the view, or print the grid. The municipality list is only a help for filling its box.
 */
#include "TfrmTabCEP.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/Messages.h"

#include "vireo/cep/Municipios.h"
#include "vireo/db/Session.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridPrinter.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace vireo::cep {

namespace {

// Caption of each column of the result, and whether the grid shows it at first.
struct Coluna
{
    // The field name is read as Latin-1 and the caption as UTF-8 in buildGrid(), as captions such
    // as "Município" have accents.
    const char *campo;
    const char *legenda;
    bool visivel;
    int largura; // pixels
};
// The rows are in the order the columns are added to the grid. ID_PAF is added hidden, so it
// belongs to the grid without being shown at first.
const Coluna kColunas[] = {
    {"NU_CEP", "CEP", true, 80},          {"ID_TIPO_LOGR", "Tipo", true, 90},
    {"TE_DESCRICAO_CEP", "Logradouro", true, 320}, {"ID_MUNI_PREV", "Município", true, 80},
    {"SG_UF", "UF", true, 40},            {"NM_BAIRRO", "Bairro", true, 220},
    {"ID_PAF", "GEx", false, 80},
};

QLineEdit *caixa(QWidget *parent, const QString &nome, int tamanho, int largura)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    e->setMinimumWidth(largura);
    return e;
}

} // namespace

// The actions come first because the two build methods use them: the search panel copies the text
// of actPesquisar, and the grid's tool buttons take actTransporta and actImprimir.
TfrmTabCEP::TfrmTabCEP(QWidget *owner, QWidget *parent) : KvxDBViewForm(owner, parent)
{
    setObjectName(u"frmTabCEP"_s);
    pnlTitle->setText(u"Tabela de CEP"_s);
    pnlTitleGrid->setText(u"Tabela de CEP"_s);

    vireo::ui::ActionList::Spec pesquisar;
    pesquisar.name = u"actPesquisar"_s;
    pesquisar.caption = u"Pesquisar"_s;
    pesquisar.hint = u"Pesquisar"_s;
    actPesquisar = actlMain->add(pesquisar);
    vireo::ui::ActionList::Spec transporta;
    transporta.name = u"actTransporta"_s;
    transporta.hint = u"Transporta o campo CEP.\r\nApós acionar este botão,\r\nclique no campo CEP\r\n"
                       "correspondente."_s;
    actTransporta = actlMain->add(transporta);
    actTransporta->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    vireo::ui::ActionList::Spec imprimir;
    imprimir.name = u"actImprimir"_s;
    imprimir.hint = u"Imprimir"_s;
    actImprimir = actlMain->add(imprimir);
    actImprimir->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    // Connects an action to a handler run inside RunGuarded, so that the handlers share one way of
    // dealing with exceptions.
    const auto on = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [handler] { kvx::RunGuarded(handler); });
    };
    on(actPesquisar, [this] { Pesquisa(); });
    on(actTransporta, [this] { TransportaCep(); });
    on(actImprimir, [this] { Imprime(); });

    buildSearchPanel();
    buildGrid();

    // A lookup of a read-only table: the grid page is the whole view.
    actFormGrid->setVisible(false);
    actMasterInsert->setVisible(false);
    actMasterDelete->setVisible(false);
    kvxMasterQuery->SetKVXOptions(kvx::qtoAutoDatabaseName);
    PageControl->setActivePage(tbsGrid);
}

void TfrmTabCEP::buildSearchPanel()
{
    // The cast is unchecked: the panel must already have a QHBoxLayout when this runs.
    auto *layout = static_cast<QHBoxLayout *>(pnlGridSearch->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    const auto rotulo = [this, layout](const QString &nome, const QString &texto, QWidget *caixa) {
        auto *l = new QLabel(texto, pnlGridSearch);
        l->setObjectName(nome);
        l->setBuddy(caixa);
        layout->addWidget(l);
        layout->addWidget(caixa);
    };
    edtCep = caixa(pnlGridSearch, u"edtCep"_s, PesquisaCep::TamanhoCep, 80);
    rotulo(u"lblCep"_s, u"CEP"_s, edtCep);
    edtLogradouro = caixa(pnlGridSearch, u"edtLogradouro"_s, PesquisaCep::TamanhoLogradouro, 220);
    rotulo(u"lblLogradouro"_s, u"Logradouro"_s, edtLogradouro);
    // Typed in upper case, as the table keeps its streets.
    connect(edtLogradouro, &QLineEdit::textChanged, this, [this](const QString &texto) {
        const QString maiusculo = texto.toUpper();
        // setText() sends textChanged again; in that second pass the text is already in upper
        // case, so the chain ends. The cursor is put back because setText() moves it to the end,
        // which would disturb typing in the middle of a name.
        if (maiusculo != texto) {
            const int cursor = edtLogradouro->cursorPosition();
            edtLogradouro->setText(maiusculo);
            edtLogradouro->setCursorPosition(cursor);
        }
    });
    edtMunicipio = caixa(pnlGridSearch, u"edtMunicipio"_s, PesquisaCep::TamanhoMunicipio, 60);
    rotulo(u"lblMunicipio"_s, u"Município"_s, edtMunicipio);

    cmbMunicipio = new QComboBox(pnlGridSearch);
    cmbMunicipio->setObjectName(u"cmbMunicipio"_s);
    cmbMunicipio->setToolTip(u"Escolha o município (Delete limpa)"_s);
    cmbMunicipio->setPlaceholderText(u"Escolha o município"_s);
    auto *modelo = new QStandardItemModel(0, 2, cmbMunicipio);
    modelo->setHorizontalHeaderLabels({u"Código"_s, u"Descrição"_s});
    cmbMunicipio->setModel(modelo);
    auto *lista = new QTreeView(cmbMunicipio);
    lista->setRootIsDecorated(false);
    lista->setAllColumnsShowFocus(true);
    lista->header()->setStretchLastSection(true);
    lista->setMinimumWidth(320);
    cmbMunicipio->setView(lista);
    // The closed box shows the name (column 1), while the open list shows both code and name.
    cmbMunicipio->setModelColumn(1);
    cmbMunicipio->setMinimumContentsLength(24);
    cmbMunicipio->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbMunicipio->installEventFilter(this);
    // activated is sent for a choice made by the user, not for setCurrentIndex(), so resetting the
    // list from code does not touch the municipality box.
    connect(cmbMunicipio, &QComboBox::activated, this, [this](int index) { municipioEscolhido(index); });
    layout->addWidget(cmbMunicipio);

    btnPesquisar = new QPushButton(pnlGridSearch);
    btnPesquisar->setObjectName(u"btnPesquisar"_s);
    btnPesquisar->setText(actPesquisar->text());
    connect(btnPesquisar, &QPushButton::clicked, actPesquisar, &QAction::trigger);
    // QPushButton cannot take a QAction as its own, so the enabled state is copied whenever the
    // action changes.
    connect(actPesquisar, &QAction::changed, btnPesquisar, [this] { btnPesquisar->setEnabled(actPesquisar->isEnabled()); });
    layout->addWidget(btnPesquisar);
    layout->addStretch(1);

    // Enter in a box searches.
    for (QLineEdit *e : {edtCep, edtLogradouro, edtMunicipio})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            // Updates the actions at once, so that Enter is judged by the text now in the boxes
            // and not by an earlier state.
            actlMain->update();
            if (actPesquisar->isEnabled())
                actPesquisar->trigger();
        });
}

void TfrmTabCEP::buildGrid()
{
    // Starts from the grid's current options, so that the ones not named here keep their values.
    vireo::ui::DataGrid::Options o = kvxDBGrid->options();
    o.inserting = false;
    o.deleting = false;
    o.editing = false;
    kvxDBGrid->setOptions(o);
    for (const Coluna &c : kColunas) {
        vireo::ui::GridColumn *col = kvxDBGrid->addColumn(QString::fromLatin1(c.campo));
        col->setCaption(QString::fromUtf8(c.legenda));
        col->setReadOnly(true);
        col->setVisible(c.visivel);
        col->setWidth(c.largura);
    }
    kvxDBGrid->setKeyFieldName(u"NU_CEP"_s);
    kvxDBGrid->storeDefaultLayout();

    // The button is looked up by name and skipped when it is not found.
    if (kvx::KvxActionButton *b = toolButton(u"tbtExtra1_TabLista"_s)) {
        b->setAction(actTransporta);
        b->setOwnHint(actTransporta->toolTip());
        b->setVisible(true);
    }
    if (kvx::KvxActionButton *b = toolButton(u"tbtExtra2_TabLista"_s)) {
        b->setAction(actImprimir);
        b->setVisible(true);
    }
}

void TfrmTabCEP::kvxViewFormShow()
{
    KvxDBViewForm::kvxViewFormShow();
    kvxMasterQuery->SetKVXAccessLevel(kvx::qtalQueryOnly);
    kvx::RunGuarded([this] { carregaMunicipios(); });
    edtCep->setFocus(Qt::OtherFocusReason);
}

// Refills the list each time the view is shown. The old rows are removed first so that they do not
// appear twice, and with no open database the list stays empty.
void TfrmTabCEP::carregaMunicipios()
{
    auto *modelo = static_cast<QStandardItemModel *>(cmbMunicipio->model());
    modelo->removeRows(0, modelo->rowCount());
    std::optional<db::Database> banco = db::Session::firstOpen();
    if (!banco)
        return;
    for (const Municipio &m : Municipios::le(*banco)) {
        auto *codigo = new QStandardItem(m.idMunic);
        // The list shows the full code of up to six characters, but the search needs the
        // five-character one, which travels hidden in the same item for municipioEscolhido().
        codigo->setData(m.codMunic, Qt::UserRole);
        modelo->appendRow({codigo, new QStandardItem(m.nmMunic)});
    }
    // No row is current, so the box shows its placeholder text.
    cmbMunicipio->setCurrentIndex(-1);
}

void TfrmTabCEP::municipioEscolhido(int index)
{
    if (index < 0)
        return;
    // The code is in column 0, although the box itself displays column 1.
    const QModelIndex codigo = cmbMunicipio->model()->index(index, 0);
    edtMunicipio->setText(codigo.data(Qt::UserRole).toString());
}

bool TfrmTabCEP::eventFilter(QObject *watched, QEvent *event)
{
    // Delete on the municipality list clears both the choice and the box it fills, so that no
    // filter remains from it; returning true stops the key there.
    if (watched == cmbMunicipio && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cmbMunicipio->setCurrentIndex(-1);
        edtMunicipio->clear();
        return true;
    }
    return KvxDBViewForm::eventFilter(watched, event);
}

PesquisaCep TfrmTabCEP::typedSearch() const
{
    // Filled by position, so the order must stay that of PesquisaCep's fields: code, street,
    // municipality.
    return {edtCep->text(), edtLogradouro->text(), edtMunicipio->text()};
}

// Runs the search and swaps the result in. If opening the new query raises, the unique_ptr frees
// it and the result on screen stays as it was.
void TfrmTabCEP::Pesquisa()
{
    const PesquisaCep p = typedSearch();
    if (p.vazia())
        return;
    const PesquisaCep::Comando c = p.comando();

    // The new result replaces the shown one only once it is open.
    auto nova = std::make_unique<kvx::KvxQuery>(this);
    nova->SetKVXOptions(kvx::qtoAutoDatabaseName);
    nova->setSql(c.sql);
    nova->loaded();
    // Values are bound by position, so parametros must be in the order in which the parameters
    // appear in the statement.
    for (std::size_t i = 0; i < c.parametros.size(); ++i)
        nova->params()[i].setValue(c.parametros[i]);
    nova->SetKVXAccessLevel(kvx::qtalQueryOnly);
    nova->open();

    kvx::KvxQuery *antiga = kvxMasterQuery;
    nova->setObjectName(antiga->objectName());
    // From here the view, as the query's parent, is what frees it.
    kvxMasterQuery = nova.release();
    // The source is moved to the new query before the old one is deleted, so the grid is not left
    // on a freed data set.
    kvxMasterSource->setDataSet(kvxMasterQuery);
    delete antiga;

    // Told after the swap, so the grid behind the message is already empty.
    if (kvxMasterQuery->isEmpty())
        kvx::ShowMessage(u"Nenhum registro encontrado"_s);
    kvxMasterQuery->first();
}

void TfrmTabCEP::TransportaCep()
{
    if (!kvxMasterQuery->isActive() || kvxMasterQuery->isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(kvxMasterQuery->fieldByName(u"NU_CEP"_s)->asString());
    // Comes last, so that the code is on the clipboard before the view goes.
    CloseView();
}

void TfrmTabCEP::Imprime()
{
    // Prints from a snapshot of the grid, so the output follows what the grid holds and not a new
    // search.
    vireo::ui::GridPrinter printer(kvxDBGrid->snapshot());
    printer.setPageHeader({QString(), pnlTitleGrid->text(), QString()});
    printer.setPageFooter({QString(), QString(), u"[Página # de #]"_s});
    printer.printWithDialog(this);
}

void TfrmTabCEP::actlMainUpdate()
{
    // The base class goes first, so that the states set below have the last word.
    KvxDBViewForm::actlMainUpdate();
    const bool browse = kvxMasterQuery->isActive() && !kvxMasterQuery->isEditing();
    const bool linhas = browse && !kvxMasterQuery->isEmpty();
    // Depends on the boxes alone, so a search is possible before there is a result: a code of "0"
    // is too short, "01" is enough.
    actPesquisar->setEnabled(typedSearch().podePesquisar());
    actTransporta->setEnabled(linhas);
    actImprimir->setEnabled(linhas);
    // Expanding and collapsing make sense only for rows that are grouped.
    const bool expandir = linhas && kvxDBGrid->isGrouped();
    actExpandir->setEnabled(expandir);
    actRetrair->setEnabled(expandir);
}

bool TfrmTabCEP::kvxDBGridKeyDown(QKeyEvent *event)
{
    // The table is read only here.
    if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete)
        return true;
    // Other keys keep the behaviour of the base class.
    return KvxDBViewForm::kvxDBGridKeyDown(event);
}

} // namespace vireo::cep
