/*
 * Lists the rows of USUARIOS in a grid and lets them be inserted, changed and deleted through the
 * controls below it. The grid, the edits and the access level group share one query through one
 * data source, so the current row feeds them together. The four actions go through run(), which
 * refreshes the enabled states once the operation ends. The query's state decides what may be
 * used: while a row is being edited the grid is locked, and Confirmar or Cancelar ends the edit.
 * Closing the window drops an unfinished edit.
 */
#include "vireo/host/TfrmCadUser.h"

#include "kvx/KvxQuery.h"
#include "kvx/Messages.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Session.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/TDBRadioGroup.h"
#include "vireo/host/TTitleBar.h"
#include "vireo/host/UserAccounts.h"
#include "vireo/host/UserWindowRules.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/DBEdit.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridTreeModel.h"
#include "vireo/ui/UiMessages.h"

#include <algorithm>

#include <QCloseEvent>
#include <QModelIndex>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::host {

// The build order matters: the query gets its fields before loaded(), the data source exists
// before the controls that bind to it, and the query opens last, when every control is ready to
// show a row.
TfrmCadUser::TfrmCadUser(const QString &loggedUser, const QString &initialPassword, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_loggedUser(loggedUser), m_initialPassword(initialPassword)
{
    setObjectName(u"frmCadUser"_s);
    setWindowTitle(u"Cadastramento de Usuários do Sistema"_s);
    // Closing deletes the object, so it must be created with new, and a pointer kept elsewhere is
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt style sheets write the :: of a namespaced class as --. Naming the class keeps the border
    // off the child widgets.
    setStyleSheet(u"vireo--host--TfrmCadUser { border: 1px solid #000080; }"_s);

    queUsuarios = new kvx::KvxQuery(this);
    queUsuarios->setObjectName(u"queUsuarios"_s);
    queUsuarios->setSql(QStringList{u"SELECT ID_USUARIO, TX_NOME, CS_ACESSO, ID_PASS, "_s,
                                    u"TX_EMAIL, DT_ATUALIZACAO"_s, u"FROM USUARIOS Usuarios"_s});
    queUsuarios->setLive(true);
    queUsuarios->SetKVXAccessLevel(kvx::qtalFullAccess);
    queUsuarios->setDatabase(db::Session::first());
    const struct
    {
        const char *name;
        const char *label;
    } labels[] = {{"ID_USUARIO", "Usuário"}, {"TX_NOME", "Nome"}, {"CS_ACESSO", "Acesso"},
                  {"ID_PASS", "Senha"},      {"TX_EMAIL", "E-Mail"}, {"DT_ATUALIZACAO", "Dt. Atualização"}};
    // Field names are plain ASCII; the labels carry accents and must be read as UTF-8.
    for (const auto &l : labels)
        queUsuarios->addField(QString::fromLatin1(l.name))->setDisplayLabel(QString::fromUtf8(l.label));
    queUsuarios->loaded();
    dsrUsuarios = new db::DataSource(this);
    dsrUsuarios->setDataSet(queUsuarios);

    auto *outer = new QVBoxLayout(this);
    // The one-pixel margin leaves room for the window's border.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(2);
    titleBar = new TTitleBar(windowTitle(), this);
    tbtFechar = new QToolButton(titleBar);
    tbtFechar->setObjectName(u"tbtFechar"_s);
    tbtFechar->setIcon(HostImages::icon(HostImages::Fechar));
    tbtFechar->setToolTip(u"Fechar"_s);
    tbtFechar->setAutoRaise(true);
    titleBar->addButton(tbtFechar);
    outer->addWidget(titleBar);

    aclUsuarios = new ui::ActionList(this);
    aclUsuarios->setImages(HostImages::all());
    actIncui = aclUsuarios->add({u"actIncui"_s, u"Inclui Usuário"_s,
                                 u"Inclui Usuário"_s, {}, QString(), HostImages::Inclui}, this);
    actExclui = aclUsuarios->add({u"actExclui"_s, u"Exclui Usuário"_s,
                                  u"Exclui Usuário"_s, {}, QString(), HostImages::Exclui}, this);
    actConfirma = aclUsuarios->add({u"actConfirma"_s, u"Confirma"_s, u"Confirma"_s,
                                    {}, QString(), HostImages::Confirma}, this);
    actCancela = aclUsuarios->add({u"actCancela"_s, u"Cancela"_s, u"Cancela"_s,
                                   {}, QString(), HostImages::Cancela}, this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(u"tlbUsuarios"_s);
    toolbar->addActions({actIncui, actExclui, actConfirma, actCancela});
    outer->addWidget(toolbar);

    grdUsuarios = new ui::DataGrid(this);
    grdUsuarios->setObjectName(u"grdUsuarios"_s);
    ui::DataGrid::Options options = grdUsuarios->options();
    options.groupPanel = true;
    options.rowSelect = true;
    options.loadAllRows = true;
    // The grid only selects rows; changes are made in the edits below it.
    options.editing = false;
    grdUsuarios->setOptions(options);
    grdUsuarios->setKeyFieldName(u"ID_USUARIO"_s);
    grdUsuarios->setDataSource(dsrUsuarios);
    // ID_PASS is in the query because Confirmar writes it, but it gets no column here, so the
    // stored password is not listed.
    for (const char *column : {"ID_USUARIO", "TX_NOME", "TX_EMAIL", "CS_ACESSO", "DT_ATUALIZACAO"})
        grdUsuarios->addColumn(QString::fromLatin1(column));
    outer->addWidget(grdUsuarios, 1);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(8, 4, 8, 8);
    const auto edit = [&](const QString &name, const QString &field) {
        auto *e = new ui::DBEdit(this);
        e->setObjectName(name);
        e->setDataSource(dsrUsuarios);
        e->setDataField(field);
        return e;
    };
    edtUsuario = edit(u"edtUsuario"_s, u"ID_USUARIO"_s);
    edtUsuario->setCharCase(ui::CharCase::Upper);
    // The filter sees the edit lose the focus, which starts the login check of a new user.
    edtUsuario->installEventFilter(this);
    edtNome = edit(u"edtNome"_s, u"TX_NOME"_s);
    edtEmail = edit(u"edtEmail"_s, u"TX_EMAIL"_s);
    // The third value, 3, is the level that Confirmar treats as administrator.
    rgpAcesso = new TDBRadioGroup(u" Nível de Acesso "_s, {u"1"_s, u"2"_s,
                                                                     u"3"_s},
                                  3, this);
    rgpAcesso->setObjectName(u"rgpAcesso"_s);
    rgpAcesso->setToolTip(UserWindowRules::accessLevelHint());
    rgpAcesso->setDataSource(dsrUsuarios);
    rgpAcesso->setDataField(u"CS_ACESSO"_s);
    fields->addWidget(new QLabel(u"Usuário"_s, this), 0, 0);
    fields->addWidget(edtUsuario, 0, 1);
    fields->addWidget(new QLabel(u"Nome"_s, this), 1, 0);
    fields->addWidget(edtNome, 1, 1, 1, 2);
    fields->addWidget(new QLabel(u"E-Mail"_s, this), 2, 0);
    fields->addWidget(edtEmail, 2, 1, 1, 2);
    fields->addWidget(rgpAcesso, 0, 2, 1, 1);
    outer->addLayout(fields);

    connect(actIncui, &QAction::triggered, this, [this] { run([this] { Incluir(); }); });
    connect(actExclui, &QAction::triggered, this, [this] { run([this] { Excluir(); }); });
    connect(actConfirma, &QAction::triggered, this, [this] { run([this] { Confirmar(); }); });
    connect(actCancela, &QAction::triggered, this, [this] { run([this] { Cancelar(); }); });
    // The close button, like Esc, ends in closeEvent, where a pending edit is cancelled.
    connect(tbtFechar, &QToolButton::clicked, this, &QWidget::close);
    aclUsuarios->setOnUpdate([this] { updateActions(); });

    resize(620, 420);
    queUsuarios->open();
    updateActions();
}

TfrmCadUser::~TfrmCadUser() = default;

// The states are refreshed here because an operation may have moved the query into or out of
// editing, or changed the number of rows.
void TfrmCadUser::run(const std::function<void()> &operation)
{
    ui::UiMessages::guard(operation);
    updateActions();
}

bool TfrmCadUser::isInserting() const { return queUsuarios->state() == db::DataSetState::Insert; }

bool TfrmCadUser::isEditing() const { return queUsuarios->isEditing(); }

// Insert and delete exclude confirm and cancel. With no edit under way and an empty table, only
// insert is enabled of the four; once a row is being edited, only confirm and cancel are.
void TfrmCadUser::updateActions()
{
    const bool editing = isEditing();
    actIncui->setEnabled(!editing);
    actExclui->setEnabled(actIncui->isEnabled() && queUsuarios->isActive() && !queUsuarios->isEmpty());
    actConfirma->setEnabled(editing);
    actCancela->setEnabled(editing);
    // A click on another row during an edit would move the current row away from the one being
    // typed.
    grdUsuarios->setEnabled(!editing);
    // The login is the key: it can be typed for a new row, never for an existing one.
    edtUsuario->setEnabled(isInserting());
}

void TfrmCadUser::setVisible(bool visible)
{
    // Sized and placed before the window system maps it: a window moved from its own show
    // event keeps a stale position in Qt under some window managers (openbox), and its
    // drop-down lists and popups open at the screen's corner.
    if (visible && !m_centred) {
        // Centring happens once; a window hidden and shown again stays where the user left it.
        m_centred = true;
        centreOnScreen(this);
    }
    QWidget::setVisible(visible);
}

void TfrmCadUser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    grdUsuarios->setGroupPanelText(u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);
    grdUsuarios->setColumnChooserCaption(u"Seletor de campos"_s);
    grdUsuarios->setColumnChooserHeadersCaption(u"Campos"_s);
}

void TfrmCadUser::keyPressEvent(QKeyEvent *event)
{
    // An edit that restores its value keeps the Esc; one that had nothing to undo passes it
    // here, and the window closes as its close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmCadUser::closeEvent(QCloseEvent *event)
{
    // Unconfirmed changes are dropped without a question.
    if (isEditing())
        queUsuarios->cancel();
    QWidget::closeEvent(event);
}

// Asks the database the query itself works on, so that the check and the later post look at the
// same table.
bool TfrmCadUser::exists(const QString &login) const
{
    return UserAccounts(queUsuarios->resolvedDatabase()).exists(login);
}

// Checks the login when its edit loses the focus during an insert. The event is then passed on, so
// the edit still does its own work. Confirmar sets m_checkingUser as well, to move the focus
// without a second check.
bool TfrmCadUser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtUsuario && event->type() == QEvent::FocusOut && isInserting() && !m_checkingUser) {
        // The check reads the edit's text; a message it shows takes the focus away again,
        // which must not check once more.
        m_checkingUser = true;
        SairDoUsuario();
        m_checkingUser = false;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns whether the login may stand. Blanks around it do not count, so a login of spaces alone
// is treated as empty. The duplicate test applies to a new row only: an existing row would find
// itself.
bool TfrmCadUser::SairDoUsuario()
{
    const QString login = edtUsuario->text().trimmed();
    if (login.isEmpty()) {
        kvx::ShowError(UserWindowRules::emptyLoginMessage());
        // Outside an insert the edit is disabled and could not take the focus.
        if (isInserting())
            edtUsuario->setFocus();
        return false;
    }
    if (isInserting() && exists(login)) {
        kvx::ShowError(UserWindowRules::duplicateLoginMessage());
        edtUsuario->setFocus();
        return false;
    }
    return true;
}

// Starts a new row with access level 1.
void TfrmCadUser::Incluir()
{
    queUsuarios->insert();
    queUsuarios->fieldByName(u"CS_ACESSO"_s)->setValue(1);
    // A disabled widget cannot take the focus, and updateActions runs only after this method has
    // returned.
    edtUsuario->setEnabled(true);
    edtUsuario->setFocus();
}

// Checks the login, brings the typed values into the row, checks the access level, stamps the row
// and posts it. Each early return comes before post(), so the row stays open for correction or for
// Cancelar.
void TfrmCadUser::Confirmar()
{
    const QString login = edtUsuario->text().trimmed();
    if (login.isEmpty()) {
        kvx::ShowError(UserWindowRules::emptyLoginMessage());
        return;
    }
    const bool inserting = isInserting();
    if (inserting && exists(login)) {
        kvx::ShowError(UserWindowRules::duplicateLoginMessage());
        edtUsuario->setFocus();
        return;
    }
    // Controls write what was typed into the row.
    m_checkingUser = true;
    // Taking the focus from the current control makes it write its value. The flag is set because
    // the login has already been checked above.
    titleBar->setFocus();
    m_checkingUser = false;
    queUsuarios->updateRecord();
    // An existing user given a level other than 3 may be the last administrator; the change is
    // then refused. The test reads the field, so it must follow updateRecord().
    if (!inserting && queUsuarios->fieldByName(u"CS_ACESSO"_s)->asInteger() != 3
        && UserAccounts(queUsuarios->resolvedDatabase()).isLastAdministrator(login)) {
        kvx::ShowError(UserWindowRules::lastAdministratorMessage());
        return;
    }
    // Only a new user gets the initial password, in its stored form; changing a user leaves
    // ID_PASS alone.
    if (inserting)
        queUsuarios->fieldByName(u"ID_PASS"_s)->setValue(UserAccounts::storedPassword(m_initialPassword));
    // The date is stored with its time at midnight.
    queUsuarios->fieldByName(u"DT_ATUALIZACAO"_s)->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The key is kept before the query closes, since reopening loses the current row and locate()
    // needs it to return there.
    const QString key = queUsuarios->fieldByName(u"ID_USUARIO"_s)->asString();
    queUsuarios->post();
    queUsuarios->close();
    queUsuarios->open();
    queUsuarios->locate(u"ID_USUARIO"_s, key);
    if (inserting)
        kvx::ShowMessage(UserWindowRules::insertedMessage(m_initialPassword));
}

// Deletes the selected user after the rules and the user have both agreed, then selects a
// neighbouring row and keeps the grid's scroll position.
void TfrmCadUser::Excluir()
{
    const int rows = queUsuarios->recordCount();
    const QString selected = queUsuarios->fieldByName(u"ID_USUARIO"_s)->asString();
    // An empty text means the deletion is allowed. The rules get the row count, the selected login
    // and the logged user.
    const QString refusal = UserWindowRules::deleteRefusal(rows, selected, m_loggedUser);
    if (!refusal.isEmpty()) {
        kvx::ShowError(refusal);
        return;
    }
    if (kvx::ShowConfirmation(u"Confirma a exclusão do registro?"_s) != kvx::mrYes)
        return;
    // The row that takes the deleted one's place: the next one shown (the grid may be
    // sorted or grouped), or the previous at the end.
    const std::vector<int> shown = grdUsuarios->treeModel()->sourceRowsUnder(QModelIndex());
    const int row = queUsuarios->currentRow();
    const auto at = std::find(shown.begin(), shown.end(), row);
    // Used when the row is not among those shown: the next row of the query, or the previous one
    // at the end. With 5 rows, row 4 gives 3; with a single row, row 0 gives -1, which stands for
    // no neighbour.
    int neighbour = row + 1 < rows ? row + 1 : row - 1;
    // With rows shown as 2, 0, 1, deleting row 0 selects row 1, and deleting row 1, shown last,
    // selects row 0.
    if (at != shown.end())
        neighbour = std::next(at) != shown.end() ? *std::next(at) : (at != shown.begin() ? *std::prev(at) : -1);
    const db::Field *idField = queUsuarios->fieldByName(u"ID_USUARIO"_s);
    // The neighbour is remembered by its key because row numbers shift once the record is gone.
    const QString nextKey = neighbour >= 0 ? queUsuarios->valueAt(neighbour, idField).toString() : QString();
    QScrollBar *scroll = grdUsuarios->view()->verticalScrollBar();
    const int top = scroll->value();
    queUsuarios->deleteRecord();
    // Put back before locate(), so the list starts from the place the user was looking at.
    scroll->setValue(top);
    queUsuarios->locate(u"ID_USUARIO"_s, nextKey);
}

void TfrmCadUser::Cancelar()
{
    // With no edit open there is nothing to cancel.
    if (isEditing())
        queUsuarios->cancel();
}

} // namespace vireo::host
