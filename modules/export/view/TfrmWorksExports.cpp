/*
 * Lets the user pick a month of works, see them in a grid and write them to an export file in a
 * chosen folder. The constructor makes the queries and widgets but opens nothing; FormCreate fills
 * the year list and selects the period, and kvxViewFormShow does the first read through
 * FiltraPeriodo, which also serves period changes and the end of a run. An export goes from
 * actExportarExecute, which checks the folder, to ProcessaExportacao, which runs TExportacao, and
 * on to Transmite if the user agrees. While m_ocupado is true, actlMainUpdate disables both
 * actions and FormCloseQuery refuses to close.
 */
#include "TfrmWorksExports.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDataSource.h"
#include "kvx/ErrorText.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/Messages.h"

#include "vireo/db/Field.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/export/TExportacao.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridColumn.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeView>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::exportacao {

namespace {

// The order matters: the combo's index plus one is used as the month number, so "Março" at index 2
// stands for month 3.
const QStringList kMeses{u"Janeiro"_s,  u"Fevereiro"_s, u"Março"_s,
                         u"Abril"_s,    u"Maio"_s,      u"Junho"_s,
                         u"Julho"_s,    u"Agosto"_s,    u"Setembro"_s,
                         u"Outubro"_s,  u"Novembro"_s,  u"Dezembro"_s};

// The label's resting text, shared so that a run, which shows its own text there, can put the same
// words back.
const QString kLocal = u"Local de geração do arquivo:"_s;

// How long a run goes without repainting the window.
constexpr int kIntervaloPintura = 30;

// The folder the browse dialog starts in: the last one chosen while the program runs.
QString &ultimaPasta()
{
    // A function-local static, so the folder outlives the view and is shared by later ones;
    // EscolheDiretorio assigns to it through the returned reference.
    static QString pasta;
    return pasta;
}

// A CNPJ or a CPF with its punctuation; other lengths as stored.
QString pontuada(const QString &id)
{
    // For example, 12345678901234 becomes 12.345.678/9012-34.
    if (id.size() == 14)
        return id.left(2) + u'.' + id.mid(2, 3) + u'.' + id.mid(5, 3) + u'/' + id.mid(8, 4) + u'-' + id.mid(12, 2);
    // For example, 12345678901 becomes 123.456.789-01.
    if (id.size() == 11)
        return id.left(3) + u'.' + id.mid(3, 3) + u'.' + id.mid(6, 3) + u'-' + id.mid(9, 2);
    return id;
}

// The display labels of the list's fields.
const std::pair<const char *, const char *> kRotulos[] = {
    {"IDENTIFICACAO_OBRA", "Obra"},          {"IDENTIFICACAO_RESPONSAVEL", "Responsável"},
    {"NUMERO_ALVARA", "Nº Alvará"},          {"DATA_ALVARA", "Dt Alvará"},
    {"DATA_INICIO_OBRA", "Dt Inicio Obra"},  {"NUMERO_HABITESE", "Nº Habite-se"},
    {"DATA_HABITESE", "Dt Habite-se"},       {"AREA_HABITESE", "Área Habite-se"},
    {"TIPO_HABITESE", "Tipo Habite-se"},     {"TRANSMITIDO", "Trasnmitido"},
    {"DATA_ATUALIZACAO_OBRA", "Data Atualização"},
};

// Finds a field's caption by a linear search of kRotulos, so that buildGrid can size a column
// before the query has made any fields.
QString rotuloDe(const char *campo)
{
    for (const auto &[c, rotulo] : kRotulos)
        if (qstrcmp(c, campo) == 0)
            return QString::fromUtf8(rotulo);
    // A field without an entry in the table is captioned with its own name.
    return QString::fromLatin1(campo);
}

} // namespace

// The order of the steps matters: buildGrid hands dsrObras to the grid, so the queries and the
// source must exist first. queExporta gets its SQL later, in FormCreate.
TfrmWorksExports::TfrmWorksExports(QWidget *parent) : KvxCustomViewForm(nullptr, parent)
{
    setObjectName(u"frmWorksExports"_s);
    pnlTitle->setText(u"Geração de Arquivo para Exportação"_s);

    // The view is the Qt parent of each query made here, so they are deleted with it.
    const auto query = [this](const QString &name) {
        auto *q = new kvx::KvxQuery(this);
        q->setObjectName(name);
        q->setDatabaseName(u"IBVireo"_s);
        q->SetKVXOptions(kvx::qtoAutoApplyUpdates | kvx::qtoAutoDatabaseName | kvx::qtoAutoCloseDetails);
        return q;
    };
    quePrefeitura = query(u"quePrefeitura"_s);
    quePrefeitura->setSql(TExportacao::SqlPrefeitura());
    queObras = query(u"queObras"_s);
    // Only the columns the grid has: a joined address of the view can be longer than the view
    // declares it, and reading it would fail the whole list.
    QStringList colunas;
    // The table that gives the labels also gives the column list, so a grid column over a new
    // field needs an entry in kRotulos or the query will not select it.
    for (const auto &[campo, rotulo] : kRotulos)
        colunas << u"V_dados_exportacao."_s + QString::fromUtf8(campo);
    queObras->setSql(TExportacao::SqlListaObras(colunas.join(u", "_s)));
    queExporta = query(u"queExporta"_s);
    dsrObras = new kvx::KvxDataSource(this);
    dsrObras->setObjectName(u"dsrObras"_s);
    dsrObras->setDataSet(queObras);
    // The display labels of the list's fields, set each time the fields are made.
    queObras->afterOpen = [](db::DataSet &ds) {
        // A label whose field is not in the result is skipped, since findField's pointer is tested
        // before use.
        for (const auto &[campo, rotulo] : kRotulos)
            if (db::Field *f = ds.findField(QString::fromUtf8(campo)))
                f->setDisplayLabel(QString::fromUtf8(rotulo));
    };

    buildActions();
    buildSearchPanel();
    buildGrid();
    buildTotals();
}

void TfrmWorksExports::buildActions()
{
    actlMain = new vireo::ui::ActionList(this);
    actlMain->setObjectName(u"actlMain"_s);
    actExportar = actlMain->add({u"actExportar"_s, u"Exportar"_s,
                                 u"Gerar o arquivo de Exportação"_s, {}, {}, -1});
    actClose = actlMain->add({u"actClose"_s, u"X"_s, u"Fechar"_s, {}, {}, -1});
    connect(actExportar, &QAction::triggered, this, [this] { kvx::RunGuarded([this] { actExportarExecute(); }); });
    connect(actClose, &QAction::triggered, this, [this] { kvx::RunGuarded([this] { CloseView(); }); });
    // No signal of the folder editor is connected, so this hook is what lets the "Exportar" action
    // follow text typed there. Other methods also call actlMainUpdate directly when they change
    // the state it reads.
    actlMain->setOnUpdate([this] { actlMainUpdate(); });

    // The title panel's toolbar, at its right.
    auto *barra = new QHBoxLayout(pnlTitle);
    barra->setContentsMargins(2, 1, 2, 1);
    barra->addStretch(1);
    for (const auto &[nome, acao] : {std::pair{u"tbtExportar"_s, actExportar},
                                     std::pair{u"tbtClose"_s, actClose}}) {
        auto *botao = new kvx::KvxActionButton(pnlTitle);
        botao->setObjectName(nome);
        botao->setAction(acao);
        botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barra->addWidget(botao);
    }
}

void TfrmWorksExports::buildSearchPanel()
{
    auto *painel = new QFrame(tbsMain);
    painel->setObjectName(u"pnlPesquisa"_s);
    painel->setFrameShape(QFrame::StyledPanel);
    auto *linha = new QHBoxLayout(painel);
    linha->setContentsMargins(6, 4, 6, 4);
    linha->addWidget(new QLabel(u"Obras cadastradas no mes de"_s, painel));
    cboMes = new QComboBox(painel);
    cboMes->setObjectName(u"cboMes"_s);
    cboMes->addItems(kMeses);
    linha->addWidget(cboMes);
    linha->addWidget(new QLabel(u"de"_s, painel));
    cboAno = new QComboBox(painel);
    cboAno->setObjectName(u"cboAno"_s);
    linha->addWidget(cboAno);
    linha->addStretch(1);
    insertIntoPage(tbsMain, painel);
    // Connected after the months were added, so filling that list triggers no read. The isLoaded
    // test likewise drops changes that come before the view is loaded; afterwards a change of
    // either list reads the works again.
    for (QComboBox *lista : {cboMes, cboAno})
        connect(lista, &QComboBox::currentIndexChanged, this, [this] {
            if (isLoaded())
                kvx::RunGuarded([this] { FiltraPeriodo(); });
        });
}

void TfrmWorksExports::buildGrid()
{
    grdObras = new kvx::KvxdxDBGrid(tbsMain);
    grdObras->setObjectName(u"grdObras"_s);
    // Changes a copy of the current options, so settings not named here keep their values; nothing
    // takes effect until setOptions. The footer is needed for the count and the sum set on the
    // columns below.
    vireo::ui::DataGrid::Options o = grdObras->options();
    o.groupPanel = true;
    o.footer = true;
    o.editing = false;
    o.inserting = false;
    o.deleting = false;
    grdObras->setOptions(o);
    grdObras->setKeyFieldName(u"IDENTIFICACAO_OBRA"_s);
    grdObras->setGroupPanelText(u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);
    grdObras->setColumnChooserCaption(u"Seletor de campos"_s);
    grdObras->setColumnChooserHeadersCaption(u"Campos"_s);

    // Adds a read-only column and returns it so that the caller can chain formats onto it. The
    // width is the larger of the given minimum and the caption's width plus 16: with a minimum of
    // 90, a caption of 110 pixels gives 126 and one of 50 gives 90.
    const auto coluna = [this](const char *campo, int largura = 90) {
        vireo::ui::GridColumn *c = grdObras->addColumn(QString::fromLatin1(campo));
        c->setReadOnly(true);
        // Wide enough for its caption, which the clerk reads to tell the dates apart.
        c->setWidth(std::max(largura, grdObras->view()->fontMetrics().horizontalAdvance(rotuloDe(campo)) + 16));
        return c;
    };
    // The punctuation is applied to the displayed text; the stored value stays bare. A punctuated
    // CNPJ takes 18 characters, hence the larger minimum width.
    coluna("IDENTIFICACAO_RESPONSAVEL", 130)->setCustomText([](const db::Value &, const QString &texto) {
        return pontuada(texto);
    });
    coluna("NUMERO_ALVARA")->setSummary(vireo::ui::SummaryKind::Count, u"0"_s);
    for (const char *data : {"DATA_ALVARA", "DATA_INICIO_OBRA"})
        coluna(data, 80)->setDisplayFormat(u"dd/mm/yyyy"_s);
    coluna("DATA_ATUALIZACAO_OBRA", 120);
    coluna("NUMERO_HABITESE");
    coluna("DATA_HABITESE", 80)->setDisplayFormat(u"dd/mm/yyyy"_s);
    vireo::ui::GridColumn *area = coluna("AREA_HABITESE");
    // Two sections split by the semicolon: the second, with its own minus sign, is for negative
    // values.
    area->setDisplayFormat(u",0.00;-,0.00"_s);
    area->setSummary(vireo::ui::SummaryKind::Sum);
    // The match is exact and case-sensitive; a code other than T or P, or an empty one, is shown
    // as it is.
    coluna("TIPO_HABITESE")->setCustomText([](const db::Value &, const QString &texto) {
        if (texto == u"T"_s)
            return u"TOTAL"_s;
        if (texto == u"P"_s)
            return u"PARCIAL"_s;
        return texto;
    });
    coluna("TRANSMITIDO")->setCustomText([](const db::Value &, const QString &texto) {
        return texto == u"S"_s ? u"SIM"_s : texto;
    });
    // Hidden, but it is the field named as the grid's key above, and its entry in kRotulos makes
    // the query select it.
    coluna("IDENTIFICACAO_OBRA")->setVisible(false);
    grdObras->setDataSource(dsrObras);
    insertIntoPage(tbsMain, grdObras, 1);
}

void TfrmWorksExports::buildTotals()
{
    grpTotais = new QGroupBox(u"Totais da Exportação"_s, tbsMain);
    grpTotais->setObjectName(u"grpTotais"_s);
    auto *grade = new QGridLayout(grpTotais);
    grade->addWidget(new QLabel(u"Quantidade de obras:"_s, grpTotais), 0, 0);
    // Read-only because actlMainUpdate writes the number of listed works here and would overwrite
    // anything typed.
    edtQuantidade = new QLineEdit(grpTotais);
    edtQuantidade->setObjectName(u"edtQuantidade"_s);
    edtQuantidade->setReadOnly(true);
    edtQuantidade->setMaximumWidth(100);
    edtQuantidade->setAlignment(Qt::AlignRight);
    grade->addWidget(edtQuantidade, 0, 1, Qt::AlignLeft);

    lblDiretorio = new QLabel(kLocal, grpTotais);
    lblDiretorio->setObjectName(u"lblDiretorio"_s);
    grade->addWidget(lblDiretorio, 1, 0);
    auto *editor = new QHBoxLayout;
    // Can be typed in or filled by the browse button; while it is empty the export action stays
    // disabled.
    edtDiretorio = new QLineEdit(grpTotais);
    edtDiretorio->setObjectName(u"edtDiretorio"_s);
    btnDiretorio = new QToolButton(grpTotais);
    btnDiretorio->setObjectName(u"btnDiretorio"_s);
    btnDiretorio->setText(u"..."_s);
    btnDiretorio->setToolTip(u"Procurar pasta"_s);
    connect(btnDiretorio, &QToolButton::clicked, this, [this] { kvx::RunGuarded([this] { EscolheDiretorio(); }); });
    editor->addWidget(edtDiretorio, 1);
    editor->addWidget(btnDiretorio);
    grade->addLayout(editor, 1, 1);

    // Hidden except during a run; ProcessaExportacao shows it and hides it again.
    pgbProgresso = new QProgressBar(grpTotais);
    pgbProgresso->setObjectName(u"pgbProgresso"_s);
    pgbProgresso->setVisible(false);
    grade->addWidget(pgbProgresso, 2, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    insertIntoPage(tbsMain, grpTotais);
}

void TfrmWorksExports::FormCreate()
{
    queExporta->setSql(u"SELECT DISTINCT MIN(DT_ATUALIZACAO) FROM OBRA"_s);
    queExporta->open();
    // MIN over an empty table still returns one row, holding null, so the null test below is
    // needed besides isEmpty. The value is copied out before the query closes.
    const db::Value menor = queExporta->isEmpty() ? db::Value() : queExporta->field(0)->value();
    queExporta->close();

    const QDate hoje = QDate::currentDate();
    // Year and month are both taken from this date, not from today's, so a starting month in the
    // previous year also selects that year.
    const QDate inicial = TExportacao::MesInicial(hoje);
    std::optional<int> maisAntigo;
    if (!db::isNull(menor))
        maisAntigo = menor.toDateTime().date().year();

    // Clearing, filling and selecting would each emit currentIndexChanged; the blockers keep these
    // from starting reads of the list. They end with the method, and kvxViewFormShow does the
    // first read.
    const QSignalBlocker a(cboAno);
    const QSignalBlocker m(cboMes);
    cboAno->clear();
    for (int ano : TExportacao::AnosDaLista(hoje, maisAntigo))
        cboAno->addItem(QString::number(ano));
    // On a list that is not editable, setCurrentText selects a matching entry and otherwise
    // changes nothing, so the starting year has to be among the years added above.
    cboAno->setCurrentText(QString::number(inicial.year()));
    cboMes->setCurrentIndex(inicial.month() - 1);
}

void TfrmWorksExports::kvxViewFormShow()
{
    pgbProgresso->setVisible(false);
    // Closed and opened again so that city hall data entered since the last showing is seen. The
    // test below counts both a missing row and a blank ID_PREFEITURA as not informed, and reads
    // the field only when there is a row.
    quePrefeitura->close();
    quePrefeitura->open();
    FiltraPeriodo();
    const bool semPrefeitura = quePrefeitura->isEmpty() ||
                               quePrefeitura->fieldByName(u"ID_PREFEITURA"_s)->value().toString().trimmed().isEmpty();
    // After the view has appeared: the warning does not keep the export from running.
    if (semPrefeitura)
        QTimer::singleShot(0, this, [this] { AvisaPrefeitura(); });
}

void TfrmWorksExports::AvisaPrefeitura()
{
    kvx::ShowMessage(u"Os dados da Prefeitura não foram informados.\rInforme os dados da Prefeitura "
                      "primeiro para depois executar a transferência."_s);
}

void TfrmWorksExports::FiltraPeriodo()
{
    // Turns the zero-based index into a month number: index 0 is January, month 1.
    const int mes = cboMes->currentIndex() + 1;
    const int ano = cboAno->currentText().toInt();
    // The query is closed before its parameters change and opened again to run with the new
    // period. The final actlMainUpdate brings the displayed count in line with the new list.
    queObras->close();
    queObras->paramByName(u"DT_INICIO"_s).setValue(TExportacao::InicioDoPeriodo(mes, ano));
    queObras->paramByName(u"DT_FIM"_s).setValue(TExportacao::FimDoPeriodo(mes, ano));
    queObras->open();
    actlMainUpdate();
}

void TfrmWorksExports::actlMainUpdate()
{
    // A closed query counts as 0 works. The count does not affect the export action, which depends
    // on the folder text and on no run being busy.
    edtQuantidade->setText(QString::number(queObras->isActive() ? queObras->recordCount() : 0));
    actExportar->setEnabled(!m_ocupado && !edtDiretorio->text().isEmpty());
    actClose->setEnabled(!m_ocupado);
}

// Disabling actClose covers the view's own button; this refuses a close requested by another route
// during a run.
void TfrmWorksExports::FormCloseQuery(bool &canClose) { canClose = !m_ocupado; }

void TfrmWorksExports::EscolheDiretorio()
{
    QFileDialog dialogo(this, u"Local de geração do arquivo"_s);
    dialogo.setObjectName(u"dlgDiretorio"_s);
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    // The computer's drives the first time, then the folder chosen last.
    dialogo.setDirectory(ultimaPasta().isEmpty() ? QDir::rootPath() : ultimaPasta());
    // Cancelling leaves both the editor and the remembered folder as they were.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    // The remembered path keeps Qt's forward slashes, while the editor shows the platform's form:
    // on Windows C:/Obras appears as C:\Obras. A folder typed by hand is not remembered.
    ultimaPasta() = dialogo.selectedFiles().constFirst();
    edtDiretorio->setText(QDir::toNativeSeparators(ultimaPasta()));
}

void TfrmWorksExports::actExportarExecute()
{
    if (m_ocupado)
        return;
    // Leaving the editor writes what was typed.
    pnlTitle->setFocus();
    QString diretorio = edtDiretorio->text();
    // An empty result means the folder is accepted; otherwise it is the message to show. The text
    // is written back after the check, so the editor shows the path as the check left it, unless
    // it is blank.
    const QString problema = TExportacao::ValidaDiretorio(diretorio);
    if (!diretorio.trimmed().isEmpty())
        edtDiretorio->setText(diretorio);
    // With C:\Dados as the current directory, a typed Obras is passed on as C:\Dados\Obras\,
    // ending in a separator.
    if (!problema.isEmpty())
        kvx::ShowMessage(problema);
    else
        // The full path: the messages name it and the transmitter, run from its own folder,
        // must find the file.
        ProcessaExportacao(QDir::toNativeSeparators(QDir::cleanPath(QDir(diretorio).absolutePath()))
                           + QDir::separator());
    // The next export asks for its folder again.
    edtDiretorio->clear();
    // The run's last FiltraPeriodo updates the actions while m_ocupado is still true. By now the
    // flag is cleared, so this call enables closing again, while the emptied editor keeps
    // "Exportar" disabled.
    actlMainUpdate();
}

void TfrmWorksExports::ProcessaExportacao(const QString &diretorio)
{
    m_ocupado = true;
    actlMainUpdate();
    // Runs on every way out, exceptions included; without it a failed run would leave m_ocupado
    // true and the view could not be closed.
    const auto fim = qScopeGuard([this] {
        pgbProgresso->setVisible(false);
        pgbProgresso->setValue(0);
        lblDiretorio->setText(kLocal);
        m_ocupado = false;
    });
    lblDiretorio->setText(u"Gerando o arquivo com as obras a serem transmitidas."_s);
    pgbProgresso->setValue(0);
    // The listed works give a first estimate, which the exporter's own total replaces in the
    // callback. At least 1, because a QProgressBar whose minimum and maximum are both 0 shows a
    // busy indicator instead of a proportion.
    pgbProgresso->setMaximum(std::max(1, queObras->recordCount()));
    pgbProgresso->setVisible(true);

    TExportacao exportacao;
    QElapsedTimer pintura;
    pintura.start();
    // The lambda holds references to locals, which is sound because exportacao lives in this same
    // method. The maximum is set before the value, since QProgressBar ignores a value outside its
    // range.
    exportacao.setProgresso([&](int feitas, int total) {
        if (pgbProgresso->maximum() != std::max(1, total))
            pgbProgresso->setMaximum(std::max(1, total));
        pgbProgresso->setValue(feitas);
        // The window repaints and the bar moves; what the user does waits for the end of
        // the run (a click on "Exportar" or on the close button, another view, a log-off).
        if (feitas == 1 || pintura.elapsed() >= kIntervaloPintura) {
            // Repainting is limited by time so that it does not slow the run: at 5 ms a work, the
            // first one repaints and then about every sixth. The first is forced because the timer
            // may not have reached 30 ms yet.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            pintura.restart();
        }
    });
    // Draws the new label and the empty bar now, as the export then holds this thread until its
    // first progress call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The exporter receives the period, not the grid's rows, so grouping or sorting in the grid
    // has no part in the call.
    const TResultadoExportacao r = exportacao.ProcessaExportacao(diretorio, cboMes->currentIndex() + 1,
                                                                 cboAno->currentText().toInt());
    // Put back before the messages, so that no finished bar stands behind them; the guard repeats
    // it for a run that throws.
    pgbProgresso->setVisible(false);
    lblDiretorio->setText(kLocal);

    if (!r.sucesso) {
        kvx::ShowMessage(r.detalhe.isEmpty() ? r.mensagem : r.mensagem + u"\r\r"_s + r.detalhe);
    } else {
        kvx::ShowMessage(r.mensagem);
    }
    // Tested apart from success, so a run that wrote its file can still report a problem with the
    // marks.
    if (!r.erroMarcas.isEmpty())
        kvx::ShowMessage(r.erroMarcas);
    // The question is asked only after a successful run. m_ocupado is still true here, so the view
    // cannot close while the question or the transmitter's messages are open.
    if (r.sucesso && kvx::ShowConfirmation(TExportacao::PerguntaTransmissao()) == kvx::mrYes)
        Transmite(r.arquivo);
    // The marks the run set.
    FiltraPeriodo();
}

void TfrmWorksExports::Transmite(const QString &arquivo)
{
    // The works are already marked as exported: a transmitter that fails to start is only
    // reported.
    try {
        // Not in its folder: the clerk is asked where it is, as the main window's own start of it.
        QString programa;
        // programa is filled in by the call and then used in the message. An empty message means
        // there is nothing to tell the user.
        const TExportacao::Transmissao t = TExportacao::Transmite(arquivo, &programa, domain::VireoLib::EscolheArquivo);
        const QString aviso = TExportacao::MensagemTransmissao(t, arquivo, programa);
        if (!aviso.isEmpty())
            kvx::ShowMessage(aviso);
    } catch (const std::exception &e) {
        // Handling the failure here lets ProcessaExportacao go on to read the list again.
        kvx::ShowMessage(u"Não foi possível iniciar o programa de transmissão.\r"_s + kvx::ErrorText(e));
    }
}

} // namespace vireo::exportacao
