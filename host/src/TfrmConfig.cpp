/*
 * Edits the system's settings on three pages: the city hall's record, the print templates with
 * their markers, and the database connection. The constructor builds and binds the controls, and
 * the first show fills them through activate(). updateControls() derives the enabled states from
 * the current choices and is called after each change that affects them. confirm() gathers the
 * input and leaves checking and saving to m_rules; only a Reconnect result closes the dialog, with
 * the chosen location already kept in m_location. Without a database only the connection page is
 * offered.
 */
#include "vireo/host/TfrmConfig.h"

#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/Messages.h"
#include "qor/DBMatricula.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/UpdateSql.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/domain/Marcadores.h"
#include "vireo/domain/PrintDialogHook.h"
#include "vireo/domain/PrinterStatus.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/MarkerListReport.h"
#include "vireo/host/TTitleBar.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/DBCheckBox.h"
#include "vireo/ui/DBEdit.h"
#include "vireo/ui/PageControl.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

// The host's image list has no printer: a small one drawn in its style.
QIcon printerIcon()
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(0xa0, 0xa0, 0xb0));
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    // Drawn after the grey body, so the printed sheet lies over its lower edge.
    p.drawRect(4, 10, 7, 5);
    p.setPen(QColor(0x00, 0x80, 0x00));
    // A green light on the body's right side.
    p.drawPoint(12, 8);
    return QIcon(pm);
}

// "Informe ... do" and the document's name, its first letter highlighted.
QLabel *templateLabel(const QString &document, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // The document's name is escaped because the label is rich text. For "Alvará" the highlighted
    // part is "A" and the rest is "lvará". Both parts go into a single arg() call, so a percent
    // sign in the first could not be taken for a place marker.
    label->setText(u"Informe o caminho e o nome do gabarito para impressão do "
                   u"<b><u><span style=\"color:#000080\">%1</span></u></b>%2"_s.arg(document.left(1).toHtmlEscaped(),
                                                                                    document.mid(1).toHtmlEscaped()));
    return label;
}

QToolButton *browseButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(u"..."_s);
    return b;
}

// Runs a handler when the focus leaves a control (its exit event).
class OnExit : public QObject
{
public:
    // The control is the parent, so the filter lives exactly as long as the control and its
    // creator need not keep the pointer.
    OnExit(QWidget *control, std::function<void()> action) : QObject(control), m_action(std::move(action))
    {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // An event filter runs before the control handles the event, so the action sees the
        // control as it was before its own exit work. Returning false lets the control have the
        // event afterwards.
        if (event->type() == QEvent::FocusOut)
            kvx::RunGuarded(m_action);
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

// The context argument has been moved from when m_rules is built, so m_rules reads m_context. For
// that, m_context has to be declared before m_rules in the class.
TfrmConfig::TfrmConfig(Context context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_context(std::move(context)),
      m_rules({m_context.applicationDirectory, m_context.database.has_value(), m_context.accessLevel})
{
    setObjectName(u"frmConfig"_s);
    setWindowTitle(u"Configuração do Sistema"_s);
    setStyleSheet(u"vireo--host--TfrmConfig { border: 1px solid #000080; }"_s);
    // Creation 1: the printer is asked once.
    m_printerOnline = domain::VireoLib::Impressora_Online();

    quePrefeitura = new kvx::KvxQuery(this);
    quePrefeitura->setObjectName(u"quePrefeitura"_s);
    quePrefeitura->setSql(SystemConfiguration::cityHallSql());
    updPrefeitura = new db::UpdateSql(this);
    updPrefeitura->setObjectName(u"updPrefeitura"_s);
    // The update object needs its statements and its link to the query before loaded() is called.
    SystemConfiguration::setUpdateStatements(*updPrefeitura);
    quePrefeitura->setUpdateObject(updPrefeitura);
    // Who may not edit gets a query for reading only, in step with the controls that
    // applyCreationRules disables.
    quePrefeitura->SetKVXAccessLevel(m_rules.canEdit() ? kvx::qtalFullAccess : kvx::qtalQueryOnly);
    // Without a connection the query is left with no database, and activate() does not open it.
    if (m_context.database)
        quePrefeitura->setDatabase(*m_context.database);
    quePrefeitura->loaded();
    dsrPrefeitura = new db::DataSource(this);
    dsrPrefeitura->setObjectName(u"dsrPrefeitura"_s);
    dsrPrefeitura->setDataSet(quePrefeitura);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(2);
    titleBar = new TTitleBar(windowTitle(), this);
    outer->addWidget(titleBar);

    aclConfig = new ui::ActionList(this);
    aclConfig->setObjectName(u"aclConfig"_s);
    aclConfig->setImages(HostImages::all());
    // The index -1 selects no picture from the list; the drawn icon is set right after.
    actImprime = aclConfig->add({u"actImprime"_s, u"Imprime Marcadores"_s, u"Imprime Marcadores"_s, {}, QString(), -1},
                                this);
    actImprime->setIcon(printerIcon());
    actCancela = aclConfig->add({u"actCancela"_s, u"Cancela"_s, u"Cancela"_s, {}, QString(), HostImages::Cancela}, this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(u"tlbConfig"_s);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addActions({actImprime, actCancela});
    outer->addWidget(toolbar);

    pgcConfig = new ui::PageControl(this);
    pgcConfig->setObjectName(u"pgcConfig"_s);
    // Each of these methods sets its page member itself before filling the page, since bind() and
    // others need it as parent. The assignment here repeats the same pointer.
    tshPrefeitura = createCityHallPage();
    tshGabaritos = createTemplatesPage();
    tshConexao = createConnectionPage();
    pgcConfig->addPage(tshPrefeitura, u"Dados da Prefeitura"_s);
    pgcConfig->addPage(tshGabaritos, u"Gabaritos e Marcadores"_s);
    pgcConfig->addPage(tshConexao, u"Conexão BD"_s);
    outer->addWidget(pgcConfig, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 2, 8, 8);
    buttons->addStretch();
    btnOK = new QPushButton(HostImages::icon(HostImages::Confirma), u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    // Buttons in a QDialog are automatic defaults; without this, Enter in an edit could press one
    // of them.
    btnOK->setAutoDefault(false);
    btnCancela = new QPushButton(HostImages::icon(HostImages::Cancela), u"Cancela"_s, this);
    btnCancela->setObjectName(u"btnCancela"_s);
    btnCancela->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancela);
    outer->addLayout(buttons);

    connect(actImprime, &QAction::triggered, this, [this] { kvx::RunGuarded([this] { printMarkers(); }); });
    connect(actCancela, &QAction::triggered, this, &TfrmConfig::reject);
    connect(btnOK, &QPushButton::clicked, this, &TfrmConfig::confirm);
    // Goes through the action, so the button and the toolbar share one way to cancel.
    connect(btnCancela, &QPushButton::clicked, actCancela, &QAction::trigger);
    aclConfig->setOnUpdate([this] { updateControls(); });

    // Showing: without a connection only the connection page is there.
    const bool connected = m_context.database.has_value();
    // Hiding the tabs keeps the pages and their controls alive, so the rest of the code can go on
    // using them without a connection.
    pgcConfig->setPageTabVisible(tshPrefeitura, connected);
    pgcConfig->setPageTabVisible(tshGabaritos, connected);
    pgcConfig->setActivePage(connected ? tshPrefeitura : tshConexao);
    // Connected after the first page is chosen. From then on a page change matters because
    // printing is enabled on the templates page only.
    connect(pgcConfig, &QTabWidget::currentChanged, this, [this] { updateControls(); });

    applyCreationRules();
    resize(720, 560);
}

TfrmConfig::~TfrmConfig() = default;

// Makes an upper-case edit bound to a field of the city hall's record. tshPrefeitura must exist
// already: as the edit's parent it is also where applyCreationRules looks for these edits.
ui::DBEdit *TfrmConfig::bind(const QString &name, const QString &field)
{
    auto *e = new ui::DBEdit(tshPrefeitura);
    e->setObjectName(name);
    e->setDataSource(dsrPrefeitura);
    e->setDataField(field);
    e->setCharCase(ui::CharCase::Upper);
    return e;
}

QWidget *TfrmConfig::createCityHallPage()
{
    tshPrefeitura = new QWidget;
    tshPrefeitura->setObjectName(u"tshPrefeitura"_s);
    auto *grid = new QGridLayout(tshPrefeitura);
    grid->setContentsMargins(10, 10, 10, 10);

    dedCnpj = new qor::TDBMatricula(tshPrefeitura);
    dedCnpj->setObjectName(u"dedCnpj"_s);
    dedCnpj->setTpMatricula(qor::TTipo::CNPJ);
    dedCnpj->setDataSource(dsrPrefeitura);
    dedCnpj->setDataField(u"ID_PREFEITURA"_s);
    // A full CNPJ has 14 digits and 4 separators, as in 00.000.000/0000-00, which makes 18
    // characters.
    dedCnpj->setMaxLength(18);
    dedNome = bind(u"dedNome"_s, u"NM_PREFEITURA"_s);
    dedCep = bind(u"dedCep"_s, u"NU_CEP"_s);
    // The postal code is kept as digits alone, without a hyphen.
    dedCep->setAllowedCharacters(u"0123456789"_s);
    dedEndereco = bind(u"dedEndereco"_s, u"NM_ENDERECO"_s);
    dedNumero = bind(u"dedNumero"_s, u"NU_ENDERECO"_s);
    dedComplemento = bind(u"dedComplemento"_s, u"COMPL_ENDERECO"_s);
    dedBairro = bind(u"dedBairro"_s, u"NM_BAIRRO"_s);
    dedMunicipio = bind(u"dedMunicipio"_s, u"ID_MUNICIPIO"_s);
    dedMunicipio->setReadOnly(true);
    dedCidade = bind(u"dedCidade"_s, u"NM_CIDADE"_s);
    dedUf = bind(u"dedUf"_s, u"CS_UF"_s);
    dedUf->setReadOnly(true);
    dedTelefone = bind(u"dedTelefone"_s, u"NU_TELEFONE"_s);
    dedEmail = bind(u"dedEmail"_s, u"TE_EMAIL"_s);
    dedDepartamento = bind(u"dedDepartamento"_s, u"ID_DEPARTAMENTO"_s);

    // The column given is the label's, and the control goes into the next one. For example, row 4
    // with column 2 puts the label in column 2 and the control in column 3, while a span of 3 from
    // column 0 stretches the control over columns 1 to 3.
    const auto row = [&](int r, int column, const QString &caption, QWidget *control, int span = 1) {
        auto *label = new QLabel(caption, tshPrefeitura);
        // Ties the label to its control, for keyboard shortcuts and for accessibility tools.
        label->setBuddy(control);
        grid->addWidget(label, r, column);
        grid->addWidget(control, r, column + 1, 1, span);
    };
    row(0, 0, u"CNPJ"_s, dedCnpj);
    row(1, 0, u"Razão Social da Prefeitura"_s, dedNome, 3);
    row(2, 0, u"CEP"_s, dedCep);
    row(3, 0, u"Endereço"_s, dedEndereco, 3);
    row(4, 0, u"Número"_s, dedNumero);
    row(4, 2, u"Complemento"_s, dedComplemento);
    row(5, 0, u"Bairro"_s, dedBairro);
    row(5, 2, u"Cód. Município"_s, dedMunicipio);
    row(6, 0, u"Cidade"_s, dedCidade);
    row(6, 2, u"UF"_s, dedUf);
    row(7, 0, u"Telefone"_s, dedTelefone);
    row(8, 0, u"E-Mail"_s, dedEmail, 3);
    row(9, 0, u"Departamento/Secretaria"_s, dedDepartamento, 3);

    auto *numbering = new QGroupBox(tshPrefeitura);
    numbering->setObjectName(u"grbNumeracao"_s);
    auto *n = new QGridLayout(numbering);
    // The check box and the edit are passed as references to the member pointers, which are set
    // here. The check box is bound to a field of the record; the number edit is not, as its value
    // comes from a generator.
    const auto numberRow = [&](int r, ui::DBCheckBox *&check, const QString &name, const QString &caption,
                               const QString &field, QLineEdit *&number, const QString &numberName) {
        check = new ui::DBCheckBox(numbering);
        check->setObjectName(name);
        check->setText(caption);
        check->setDataSource(dsrPrefeitura);
        check->setDataField(field);
        number = new QLineEdit(numbering);
        number->setObjectName(numberName);
        number->setMaxLength(10);
        n->addWidget(check, r, 0);
        n->addWidget(number, r, 1);
    };
    numberRow(0, chkSeqAlvara, u"chkSeqAlvara"_s, u"Ultimo Alvará"_s, u"CS_SEQ_ALVARA"_s, edtUltimoAlvara,
              u"edtUltimoAlvara"_s);
    numberRow(1, chkSeqHabitese, u"chkSeqHabitese"_s, u"Último Habite-se"_s, u"CS_SEQ_HABITESE"_s,
              edtUltimoHabitese, u"edtUltimoHabitese"_s);
    grid->addWidget(numbering, 10, 0, 1, 4);
    // The empty row 11 takes the spare height, so the rows above stay together.
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // textEdited reports only what the user types. A number put in by showNumber therefore does
    // not count as changed.
    connect(edtUltimoAlvara, &QLineEdit::textEdited, this, [this] { m_permitNumberChanged = true; });
    connect(edtUltimoHabitese, &QLineEdit::textEdited, this, [this] { m_certificateNumberChanged = true; });
    // The bound check box shows its field without signals: a click is what changes it.
    connect(chkSeqAlvara, &QCheckBox::clicked, this, [this] {
        // Ticking the box reads the generator's value into the edit; clearing it empties the edit.
        // In both cases the changed flag is reset.
        kvx::RunGuarded([this] {
            showNumber(edtUltimoAlvara, SystemConfiguration::permitGenerator(), chkSeqAlvara->isChecked(),
                       m_permitNumberChanged);
        });
    });
    connect(chkSeqHabitese, &QCheckBox::clicked, this, [this] {
        kvx::RunGuarded([this] {
            showNumber(edtUltimoHabitese, SystemConfiguration::certificateGenerator(), chkSeqHabitese->isChecked(),
                       m_certificateNumberChanged);
        });
    });

    // The exit runs before the edit writes its field: it takes what the edit shows.
    new OnExit(dedCep, [this] { cepLeft(); });
    // The CNPJ editor has its own exit signal and needs no filter.
    connect(dedCnpj, &qor::TMatriculaEdit::exited, this, [this] { cnpjLeft(); });
    return tshPrefeitura;
}

// Shows the explanation and the list of markers side by side, with the two template paths below
// them.
QWidget *TfrmConfig::createTemplatesPage()
{
    tshGabaritos = new QWidget;
    tshGabaritos->setObjectName(u"tshGabaritos"_s);
    auto *grid = new QGridLayout(tshGabaritos);
    grid->setContentsMargins(10, 10, 10, 10);

    lblExplicacao = new QLabel(tshGabaritos);
    lblExplicacao->setObjectName(u"lblExplicacao"_s);
    lblExplicacao->setWordWrap(true);
    lblExplicacao->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblExplicacao->setText(
        u"O gabarito deverá ser gerado em formato HTML, podendo este ser criado através de qualquer editor que "
        u"manipule este formato.\n\nDeverão ser incluidos marcadores no texto, que serão substituidos durante o "
        u"processamento, pelo conteúdo dos campos correspondentes.\n\nOs marcadores disponíveis estão na tabela "
        u"ao lado. Você poderá utilizar as opções de COPIAR/COLAR através do botão direito do mouse."_s);
    grid->addWidget(lblExplicacao, 0, 0);

    auto *box = new QGroupBox(u"Marcadores Disponíveis"_s, tshGabaritos);
    box->setObjectName(u"grbMarcadores"_s);
    auto *boxLayout = new QVBoxLayout(box);
    mmoMarcadores = new QPlainTextEdit(box);
    mmoMarcadores->setObjectName(u"mmoMarcadores"_s);
    mmoMarcadores->setReadOnly(true);
    mmoMarcadores->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text can be selected by mouse and keyboard, so that markers can be copied into a
    // template.
    mmoMarcadores->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    boxLayout->addWidget(mmoMarcadores);
    grid->addWidget(box, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    // Each field takes two rows, the label in r and the edit with its button in r + 1, hence the
    // calls with 1 and 3.
    const auto fileField = [&](int r, const QString &document, QLineEdit *&field, const QString &name,
                               QToolButton *&button, const QString &buttonName) {
        grid->addWidget(templateLabel(document, tshGabaritos), r, 0, 1, 2);
        auto *line = new QHBoxLayout;
        field = new QLineEdit(tshGabaritos);
        field->setObjectName(name);
        button = browseButton(buttonName, tshGabaritos);
        line->addWidget(field, 1);
        line->addWidget(button);
        grid->addLayout(line, r + 1, 0, 1, 2);
        // The lambda outlives this call, so it keeps a copy of the pointer instead of the
        // reference parameter.
        QLineEdit *f = field;
        connect(button, &QToolButton::clicked, this, [this, f] { kvx::RunGuarded([&] { chooseTemplate(f); }); });
    };
    fileField(1, u"Alvará"_s, fedAlvara, u"fedAlvara"_s, btnAlvara, u"btnAlvara"_s);
    fileField(3, u"Habite-se"_s, fedHabitese, u"fedHabitese"_s, btnHabitese, u"btnHabitese"_s);
    return tshGabaritos;
}

// Offers a local database file or a remote address. The local path is read-only and set through
// its browse button, while the remote address is typed.
QWidget *TfrmConfig::createConnectionPage()
{
    tshConexao = new QWidget;
    tshConexao->setObjectName(u"tshConexao"_s);
    auto *grid = new QGridLayout(tshConexao);
    grid->setContentsMargins(10, 10, 10, 10);
    // The group makes the two choices exclude each other and belongs to the page.
    auto *choice = new QButtonGroup(tshConexao);
    rbtLocal = new QRadioButton(u"Local"_s, tshConexao);
    rbtLocal->setObjectName(u"rbtLocal"_s);
    rbtRemoto = new QRadioButton(u"Remoto"_s, tshConexao);
    rbtRemoto->setObjectName(u"rbtRemoto"_s);
    choice->addButton(rbtLocal);
    choice->addButton(rbtRemoto);

    grid->addWidget(rbtLocal, 0, 0);
    grid->addWidget(new QLabel(u"Banco de Dados local, Mono-Usuário"_s, tshConexao), 0, 1, 1, 2);
    // The local database in use: a database kept outside the Data folder stays chosen.
    edtLocal = new QLineEdit(tshConexao);
    edtLocal->setObjectName(u"edtLocal"_s);
    edtLocal->setReadOnly(true);
    btnLocal = browseButton(u"btnLocal"_s, tshConexao);
    btnLocal->setToolTip(u"Escolhe outro Banco de Dados local"_s);
    grid->addWidget(edtLocal, 1, 1);
    grid->addWidget(btnLocal, 1, 2);

    grid->addWidget(rbtRemoto, 2, 0);
    auto *remoteLabel = new QLabel(u"Informe o endereço do Banco de Dados Remoto (REDE)\n"
                                   u"Ex.: servidor:/var/lib/firebird/3.0/data/Vireo.fdb"_s,
                                   tshConexao);
    grid->addWidget(remoteLabel, 2, 1, 1, 2);
    edtRemoto = new QLineEdit(tshConexao);
    edtRemoto->setObjectName(u"edtRemoto"_s);
    remoteLabel->setBuddy(edtRemoto);
    grid->addWidget(edtRemoto, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    // Choosing one kind empties the other's address. A switch makes both buttons send toggled, so
    // only the one turned on does the clearing. Code that fills the addresses must set the radio
    // button first.
    connect(rbtRemoto, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            edtLocal->clear();
        updateControls();
    });
    connect(rbtLocal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            edtRemoto->clear();
        updateControls();
    });
    connect(btnLocal, &QToolButton::clicked, this, [this] { kvx::RunGuarded([this] { chooseLocalDatabase(); }); });
    return tshConexao;
}

// Sets the states that depend on the right to edit alone. updateControls later narrows some of
// them by the current choices, as with btnLocal.
void TfrmConfig::applyCreationRules()
{
    // Toolbar buttons and the plain number fields keep their own rules.
    const bool editable = m_rules.canEdit();
    // The edits made by bind() are found by their type, so a new one is covered without being
    // listed.
    for (ui::DBEdit *e : tshPrefeitura->findChildren<ui::DBEdit *>())
        e->setEnabled(editable);
    // Controls of other types have to be named here; one added to the dialog and left out would
    // stay enabled for a user who may not edit.
    for (QWidget *w : std::initializer_list<QWidget *>{dedCnpj, chkSeqAlvara, chkSeqHabitese, fedAlvara, fedHabitese,
                                                        btnAlvara, btnHabitese, rbtLocal, rbtRemoto, btnLocal})
        w->setEnabled(editable);
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show centres the dialog and fills it; later ones keep its place and what was
    // typed.
    if (!m_activated) {
        centreOnScreen(this);
        kvx::RunGuarded([this] { activate(); });
    }
}

// Fills the controls from the current settings, once. The order is the connection first, then the
// templates, then what needs a database: the record, the markers and the generator numbers.
void TfrmConfig::activate()
{
    if (m_activated)
        return;
    // Set before the work starts, so a failure further down does not make the next show run it
    // again.
    m_activated = true;
    const SystemConfiguration::Location where = SystemConfiguration::locationOf(m_context.databasePath);
    (where.local ? rbtLocal : rbtRemoto)->setChecked(true);
    // The addresses follow the radio button, whose toggled handler empties the other edit and
    // would wipe a text set earlier.
    edtLocal->setText(where.localPath);
    edtRemoto->setText(where.remoteAddress);
    fedAlvara->setText(m_rules.permitTemplate());
    fedHabitese->setText(m_rules.certificateTemplate());

    if (m_context.database) {
        // The city hall's page comes to the front only when openCityHall reports true.
        if (SystemConfiguration::openCityHall(*quePrefeitura))
            pgcConfig->setActivePage(tshPrefeitura);
        if (!m_context.databasePath.isEmpty()) {
            QStringList lines;
            for (const domain::Marcadores::Marcador &m : domain::Marcadores::lista(*m_context.database))
                lines << domain::Marcadores::texto(m.nome);
            // One marker per line, in the form in which it is written in a template.
            mmoMarcadores->setPlainText(lines.join(u'\n'));
        }
        // Comes after the record is opened: the bound check boxes take their state from it, and
        // showNumber needs the query active.
        refreshNumbers();
    }
    updateControls();
}

// Puts the generator's current value into the edit when its box is ticked and the record is open,
// and empties the edit otherwise. A typed number is replaced, so the changed flag is reset with
// it: confirm() then reports the number as untouched until the user types again.
void TfrmConfig::showNumber(QLineEdit *field, const QString &generator, bool checked, bool &changed)
{
    changed = false;
    if (checked && quePrefeitura->isActive())
        field->setText(QString::number(SystemConfiguration::generatorValue(generator)));
    else
        field->clear();
    updateControls();
}

// Also called after a successful save, so that the edits show the stored values and both changed
// flags start again at false.
void TfrmConfig::refreshNumbers()
{
    showNumber(edtUltimoAlvara, SystemConfiguration::permitGenerator(), chkSeqAlvara->isChecked(),
               m_permitNumberChanged);
    showNumber(edtUltimoHabitese, SystemConfiguration::certificateGenerator(), chkSeqHabitese->isChecked(),
               m_certificateNumberChanged);
}

bool TfrmConfig::onConnectionPage() const { return pgcConfig->activePage() == tshConexao; }

// Works everything out from the present state, so it can be called at any time and any number of
// times. With the right to edit and Remoto chosen, the remote address is enabled and the local
// browse button is not.
void TfrmConfig::updateControls()
{
    const bool editable = m_rules.canEdit();
    edtRemoto->setEnabled(editable && rbtRemoto->isChecked());
    btnLocal->setEnabled(editable && rbtLocal->isChecked());
    edtUltimoAlvara->setEnabled(m_rules.numberFieldEnabled(chkSeqAlvara->isChecked()));
    edtUltimoHabitese->setEnabled(m_rules.numberFieldEnabled(chkSeqHabitese->isChecked()));
    // The printer's state was read at creation and is not asked for again, so a printer switched
    // on later counts only in a new dialog.
    actImprime->setEnabled(m_printerOnline && pgcConfig->activePage() == tshGabaritos);
}

// Completes the address from the postal code when its edit is left.
void TfrmConfig::cepLeft()
{
    // Leaving the field without an edit under way must not change the record.
    if (!quePrefeitura->isActive() || !quePrefeitura->isEditing())
        return;
    // The edit has not written its text yet, so it is put into the field here for the lookup to
    // use. An equal value is not set again.
    db::Field *cep = quePrefeitura->fieldByName(u"NU_CEP"_s);
    if (cep->asString() != dedCep->text())
        cep->setAsString(dedCep->text());
    // An empty message means there is nothing to report, and the focus may move on.
    const QString message = SystemConfiguration::fillAddressFromCep(*quePrefeitura);
    if (message.isEmpty())
        return;
    // The message comes first and the focus is given back afterwards. The timer is tied to dedCep,
    // so the call is dropped if the edit is destroyed before it runs.
    kvx::ShowError(message);
    // After the focus change under way.
    QTimer::singleShot(0, dedCep, [edit = dedCep] { edit->setFocus(Qt::OtherFocusReason); });
}

void TfrmConfig::cnpjLeft()
{
    // The message is only shown; the focus is not brought back, unlike with the postal code.
    if (!dedCnpj->Mensagem().isEmpty())
        kvx::ShowError(dedCnpj->Mensagem());
}

// The dialog opens in the folder of the present template, or in the application's directory when
// the field is empty. If no file is chosen, the field keeps its text.
void TfrmConfig::chooseTemplate(QLineEdit *field)
{
    domain::VireoLib::OpenFileRequest request;
    request.title = u"Gabarito"_s;
    request.filter = u"Arquivos HTM (*.htm *.html)"_s;
    request.directory = field->text().isEmpty() ? m_context.applicationDirectory
                                                : QFileInfo(field->text()).absolutePath();
    if (const std::optional<QString> file = domain::VireoLib::EscolheArquivo(request))
        field->setText(QDir::toNativeSeparators(*file));
}

void TfrmConfig::chooseLocalDatabase()
{
    domain::VireoLib::OpenFileRequest request;
    request.title = u"Banco de Dados"_s;
    request.filter = u"Banco de Dados (*.idb *.gdb *.fdb)"_s;
    // The two parts are joined without a separator, so applicationDirectory has to end with one:
    // "/opt/app/" gives "/opt/app/Data".
    request.directory = edtLocal->text().isEmpty() ? m_context.applicationDirectory + u"Data"_s
                                                   : QFileInfo(edtLocal->text()).absolutePath();
    if (const std::optional<QString> file = domain::VireoLib::EscolheArquivo(request)) {
        // The choice is set before the path, as everywhere the addresses are filled. The path
        // itself is taken over only by confirm().
        rbtLocal->setChecked(true);
        edtLocal->setText(QDir::toNativeSeparators(*file));
    }
}

void TfrmConfig::printMarkers()
{
    // The markers are read from the database, so without one there is nothing to print.
    if (!m_context.database)
        return;
    const std::vector<domain::Marcadores::Marcador> markers = domain::Marcadores::lista(*m_context.database);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(u"Marcadores Disponíveis"_s);
    // Leaving the printer dialog without a choice ends the method before anything is printed.
    if (!domain::VireoLib::EscolheImpressora(printer, this))
        return;
    MarkerListReport::print(printer, markers);
}

// Passes the whole input to m_rules in one structure. After an error the dialog stays open with
// the input as it was.
void TfrmConfig::confirm()
{
    kvx::RunGuarded([this] {
        SystemConfiguration::Choices c;
        c.location.local = rbtLocal->isChecked();
        c.location.localPath = edtLocal->text();
        c.location.remoteAddress = edtRemoto->text();
        c.permitTemplate = fedAlvara->text();
        c.certificateTemplate = fedHabitese->text();
        // The flag goes along with the text so that a number typed by the user can be told from
        // one that was merely displayed.
        c.permitNumber = {m_permitNumberChanged, edtUltimoAlvara->text()};
        c.certificateNumber = {m_certificateNumberChanged, edtUltimoHabitese->text()};
        // The query is passed only while it is open; a null pointer tells the rules that there is
        // no city hall record to save.
        const SystemConfiguration::Outcome out =
            m_rules.confirm(c, quePrefeitura->isActive() ? quePrefeitura : nullptr);
        if (!out.error.isEmpty()) {
            kvx::ShowError(out.error);
            return;
        }
        // Kept before done(), so the location is in place when the dialog returns.
        m_location = out.location;
        if (out.result == SystemConfiguration::Reconnect) {
            done(out.result);
            return;
        }
        // Saved; the window stays, showing what the generators hold now.
        if (quePrefeitura->isActive())
            refreshNumbers();
    });
}

// Besides both cancel controls, Esc and closing a QDialog come here too, so a pending edit of the
// record is cancelled in each case.
void TfrmConfig::reject()
{
    kvx::RunGuarded([this] {
        if (quePrefeitura->isActive() && quePrefeitura->isEditing())
            quePrefeitura->cancel();
    });
    // The result depends on the page in front at the time, because cancelling on the connection
    // page can have a different result.
    done(m_rules.cancelResult(onConnectionPage()));
}

} // namespace vireo::host
