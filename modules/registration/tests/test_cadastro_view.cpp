/*
 * Drives the registration view through its widgets and actions and checks the screen, the
 * datasets, the messages and the stored rows. CadastroView holds a host window, the open view, the
 * recorder of messages and two works dated this month; the other fixtures derive from it and add
 * helpers for counting, closing and typing. open must run before widgets can be looked up. After a
 * test closes or deletes the view it sets view to null, since TearDown closes what view still
 * points to. Deferred deletions are delivered by hand, so a closed view is really gone when
 * tested.
 */
#include "RegistrationFixture.h"

#include "../view/TCadastroIntf.h"

#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxDBNavigator.h"
#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxError.h"
#include "kvx/KvxPackage.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/KvxGuard.h"
#include "kvx/MessageRecorder.h"
#include "kvx/TrataErrosBDE.h"
#include "vireo/db/Abort.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/domain/AppPathOverride.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridColumn.h"
#include "vireo/ui/GridTreeModel.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

namespace {

const QString kPackageDir = QString::fromUtf8(WORKSREG_MODULE_DIR);

// What the view finds of the host by name: the status bar with the login, the browser and its
// label, and the postal-code action.
class FakeMain : public QWidget
{
public:
    explicit FakeMain(const QString &login)
    {
        setObjectName(u"frmMain"_s);
        auto *status = new QObject(this);
        status->setObjectName(u"stbMain"_s);
        // The login is the text after the fixed words in the second panel. open hands it to
        // nothing but this window, so the view has to read its user from here.
        status->setProperty("Panels", QStringList{QString(), u" Usuário conectado: "_s + login});
        auto *layout = new QVBoxLayout(this);
        browserHome = new QWidget(this);
        browserHome->setObjectName(u"tshBrowser"_s);
        auto *bl = new QVBoxLayout(browserHome);
        auto *label = new QLabel(browserHome);
        label->setObjectName(u"lblMain"_s);
        bl->addWidget(label);
        browser = new QWidget(browserHome);
        browser->setObjectName(u"wbrMain"_s);
        bl->addWidget(browser, 1);
        layout->addWidget(browserHome);
        page = new QWidget(this);
        page->setObjectName(u"tshModulo"_s);
        layout->addWidget(page, 1);
        cep = new QAction(this);
        cep->setObjectName(u"actTabCep"_s);
        // The action does nothing but count, which tells a test that the view triggered it and how
        // often.
        connect(cep, &QAction::triggered, this, [this] { ++cepLookups; });
        resize(1100, 800);
    }
    // Plain pointers, because these objects are children of the window and are destroyed with it.
    // The browser is the exception in place only: an open view moves it into its own page and has
    // to return it.
    QWidget *browserHome;
    QWidget *browser;
    QWidget *page;
    QAction *cep;
    int cepLookups = 0;
};

class CadastroView : public RegistrationDatabase
{
protected:
    void SetUp() override
    {
        RegistrationDatabase::SetUp();
        // The layout files, such as BETO.ini, are kept under this path, so each test reads and
        // writes only those in its own directory.
        vireo::domain::VireoLib::setAppPathOverride(dir.path());
        kvx::KvxPackage::LoadPackage(u"WorksReg50.bpl"_s, kPackageDir);
        // One user for each access level: ANA (1) can only consult, BETO (2) can change data, and
        // ADM (3) can also see the audit columns.
        for (const auto &[login, level] : {std::pair{u"ANA"_s, 1}, std::pair{u"BETO"_s, 2}, std::pair{u"ADM"_s, 3}})
            insert(u"USUARIOS"_s, {{u"ID_USUARIO"_s, login}, {u"TX_NOME"_s, login}, {u"CS_ACESSO"_s, level}});
        addOwner(u"12345678000199"_s, {{u"NU_CEP"_s, cepRua()}, {u"COMPL_ENDERECO"_s, u"SALA 2"_s}});
        addOwner(u"12345678901"_s);
        const QDate hoje = QDate::currentDate();
        obraA = addWork(u"12345678000199"_s, hoje, {{u"NM_OBRA"_s, u"OBRA A"_s}, {u"NU_CEP"_s, cepRua()}});
        // Goes back to the first day of the month: on the 17th it adds -17 + 1 = -16 days. Work B
        // is thus never newer than work A, and both lie in the current month.
        obraB = addWork(u"12345678901"_s, hoje.addDays(-hoje.day() + 1), {{u"NM_OBRA"_s, u"OBRA B"_s}});
        addCertificate(obraA, u"1/2026"_s);
        addCertificate(obraA, u"2/2026"_s);
    }
    void TearDown() override
    {
        if (main) {
            // The view is closed while its host still exists, because closing gives the borrowed
            // browser back to the host window.
            if (view)
                view->close();
            main.reset();
            // No event loop runs here, so deletions posted by the closed view are carried out by
            // this call, before the path and the database below are taken away.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        vireo::domain::VireoLib::setAppPathOverride(QString());
        RegistrationDatabase::TearDown();
    }

    // Builds a new host for the login, creates the interface by its class name and asks it for
    // view 1 inside the host's page. Assigning main destroys an earlier host, so a view opened
    // before must be closed first. The checks are EXPECT and not ASSERT, since ASSERT cannot be
    // used in a function that returns a value.
    kvx::KvxDBViewForm *open(const QString &login)
    {
        main = std::make_unique<FakeMain>(login);
        intf.reset(kvx::KvxClassRegistry::Create(u"TCadastroIntf"_s));
        EXPECT_NE(intf, nullptr);
        view = qobject_cast<kvx::KvxDBViewForm *>(intf->OpenView(1, main->page));
        EXPECT_NE(view, nullptr);
        main->show();
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
    // Finds a widget of the view by object name and type. A missing one is reported with its name,
    // and null is returned, so name and T must both match before the result is used.
    template <class T = QWidget>
    T *child(const QString &name)
    {
        T *w = view->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    kvx::KvxQuery *query(const QString &name) { return child<kvx::KvxQuery>(name); }
    int masterRows() { return view->kvxMasterQuery->recordCount(); }
    // Returns null without reporting a failure when the view has no action of that name.
    QAction *action(const QString &name) { return view->findChild<QAction *>(name); }

    // Records what the view would show in message boxes and supplies the answers. Declared before
    // the window and the interface, it is destroyed after them.
    kvx::MessageRecorder messages;
    std::unique_ptr<FakeMain> main;
    std::unique_ptr<kvx::KvxModuleInterface> intf;
    kvx::KvxDBViewForm *view = nullptr;
    int obraA = 0, obraB = 0;
};

TEST_F(CadastroView, InterfaceOffersOneViewAndNoneWithoutAParent)
{
    ASSERT_TRUE(kvx::KvxClassRegistry::IsRegistered(u"TCadastroIntf"_s));
    std::unique_ptr<kvx::KvxModuleInterface> i(kvx::KvxClassRegistry::Create(u"TCadastroIntf"_s));
    EXPECT_EQ(i->viewSlotCount(), 1);
    EXPECT_EQ(i->OpenView(1, nullptr), nullptr);
    QWidget page;
    // View 2 does not exist: GetView has to throw with exactly this text, and ADD_FAILURE catches
    // the case where it returns instead.
    try {
        static_cast<TCadastroIntf *>(i.get())->GetView(2, &page);
        ADD_FAILURE() << "no error for view 2";
    } catch (const kvx::EKvxError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u"TCadastroIntf.GetView: Código de View inválido"_s);
    }
    kvx::KvxViewForm *v = i->OpenView(1, &page);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->metaObject()->className(), std::string("TfrmCadastro"));
    EXPECT_EQ(v->parentWidget(), &page);
    // Deleted before page goes out of scope; a child that is destroyed leaves its parent, so page
    // does not delete it a second time.
    delete v;
}

TEST_F(CadastroView, OpensOnTheListOfThisMonthWithItsStateRead)
{
    open(u"BETO"_s);
    EXPECT_EQ(view->PageControl->activePage(), view->tbsGrid);
    auto *mes = child<QComboBox>(u"cmbMes"_s);
    auto *ano = child<QComboBox>(u"cmbAno"_s);
    // Entry 0 stands for all months, so the index equals the number of the month: May is index 5.
    EXPECT_EQ(mes->currentIndex(), QDate::currentDate().month());
    EXPECT_EQ(ano->currentText(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(ano->itemText(0), u"<todos>"_s);
    // Work A has two certificates and so two rows, work B has one row without a certificate: 2 + 1
    // = 3.
    EXPECT_EQ(masterRows(), 3);
    EXPECT_EQ(view->kvxDBGrid->dataSource(), static_cast<vireo::db::DataSource *>(view->kvxMasterSource));
    EXPECT_EQ(view->kvxDBGrid->visibleColumns(),
              (QStringList{u"CNPJ_CPF"_s, u"ID_RESPONSAVEL"_s, u"NM_RESPONSAVEL"_s, u"NM_OBRA"_s, u"DT_ATUALIZACAO"_s,
                           u"ID_ALVARA"_s, u"ID_HABITESE"_s, u"NM_ENDERECO"_s}));
    EXPECT_EQ(view->kvxDBGrid->columnCount(), 28);
    EXPECT_FALSE(view->kvxDBGrid->options().inserting);
    EXPECT_FALSE(view->kvxDBGrid->options().deleting);
    EXPECT_FALSE(view->kvxDBGrid->options().loadAllRows);
    // The owner's number as drawn.
    const vireo::ui::GridColumn *id = view->kvxDBGrid->columnByField(u"ID_RESPONSAVEL"_s);
    // Only the drawn text is grouped; the field keeps its 14 plain digits.
    EXPECT_EQ(id->cellText(nullptr, u"12345678000199"_s, u"12345678000199"_s), u"12.345.678/0001-99"_s);
    // Details on the first row, the code lists open.
    EXPECT_EQ(query(u"queObra"_s)->fieldByName(u"ID_OBRA"_s)->asInteger(),
              view->kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger());
    EXPECT_TRUE(query(u"queTpMat"_s)->isActive());
    EXPECT_TRUE(query(u"queQualif"_s)->isActive());
    // The browser is borrowed into the preview page.
    EXPECT_TRUE(view->tbsMain->isAncestorOf(main->browser));

    // The list's buttons, in their order (the period report after "Imprime").
    QStringList botoes;
    // "-" marks a separator. isVisibleTo asks whether a button would show inside its toolbar, so a
    // button hidden by the view is left out whether or not the window itself is on the screen.
    for (const QString &nome : kvx::KvxDBViewForm::toolbarItems(view->tlbGrid))
        if (nome != u"-"_s && view->tlbGrid->findChild<QWidget *>(nome)->isVisibleTo(view->tlbGrid))
            botoes << nome;
    EXPECT_EQ(botoes, (QStringList{u"tbtRestauraGrid"_s, u"tbtDocumentos"_s, u"tbtImprimeGrid"_s,
                                   u"tbtRelatorioPeriodo"_s, u"tbtRenovar"_s, u"tbtNovaObra"_s, u"tbtApagaObra"_s,
                                   u"tbtEmiteAlvara"_s, u"tbtEmiteHabitese"_s,
                                   u"tbtXLSExport_TabLista"_s, u"tbtDadosObra"_s, u"tbtClose_TabLista"_s}));
    EXPECT_EQ(action(u"actRestauraGrid"_s)->toolTip(), u"Restauração do Grid Padrão"_s);
    EXPECT_EQ(action(u"actEmiteHabitese"_s)->text(), u"Habite-se"_s);

    // "<todos>" in the year sets the month too.
    ano->setCurrentIndex(0);
    EXPECT_EQ(mes->currentIndex(), 0);
    // Opening the period adds no rows, since both works are dated this month.
    EXPECT_EQ(masterRows(), 3);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
}

TEST_F(CadastroView, AccessLevelsDecideQueriesColoursAndAuditColumns)
{
    struct Caso
    {
        QString login;
        kvx::KvxQueryAccessLevel nivel;
        QRgb titulo;
        QRgb dono;
        bool auditoria;
    };
    // Level 1 gets query-only datasets and a pair of panel colours of its own. Levels 2 and 3
    // share access and colours and differ here in the audit columns alone.
    for (const Caso &c : {Caso{u"ANA"_s, kvx::qtalQueryOnly, 0x942730, 0x874777, false},
                          Caso{u"BETO"_s, kvx::qtalFullAccess, 0x375938, 0xD7CE66, false},
                          Caso{u"ADM"_s, kvx::qtalFullAccess, 0x375938, 0xD7CE66, true}}) {
        // A saved layout that shows an audit column.
        vireo::os::IniFile(dir.file(c.login + u".ini"_s)).edit([](vireo::os::IniDocument &ini) {
            // Written before open, because the view loads its layout while opening. The layout
            // asks for USUARIO to be shown, so for ANA and BETO the access level has to win over
            // the saved file.
            ini.writeString(u"GRID"_s, u"ColumnCount"_s, u"2"_s);
            ini.writeString(u"GRID"_s, u"Column0"_s, u"NM_OBRA;150;1"_s);
            ini.writeString(u"GRID"_s, u"Column1"_s, u"USUARIO;80;1"_s);
        });
        open(c.login);
        for (const QString &q : {u"kvxMasterQuery"_s, u"queResponsavel"_s, u"queObra"_s, u"queVinculo"_s,
                                 u"queHabitese"_s, u"queObrasVinculadas"_s})
            EXPECT_EQ(query(q)->KVXAccessLevel(), c.nivel) << c.login.toStdString() << " " << q.toStdString();
        // rgb() carries the opacity in its top byte; the mask leaves 0xRRGGBB, the form the table
        // above uses.
        EXPECT_EQ(child(u"pnlTitleGrid"_s)->palette().color(QPalette::Window).rgb() & 0xFFFFFF, c.titulo);
        EXPECT_EQ(child(u"pnlProprietario"_s)->palette().color(QPalette::Window).rgb() & 0xFFFFFF, c.dono);
        EXPECT_EQ(view->pnlTitle->palette().color(QPalette::Window).rgb() & 0xFFFFFF, 0x336699u);
        vireo::ui::GridColumn *usuario = view->kvxDBGrid->columnByField(u"USUARIO"_s);
        EXPECT_EQ(usuario->isChooserLocked(), !c.auditoria) << c.login.toStdString();
        EXPECT_EQ(view->kvxDBGrid->visibleColumns().contains(u"USUARIO"_s), c.auditoria) << c.login.toStdString();
        // The result says whether the column could be shown, so a locked audit column has to
        // answer false.
        EXPECT_EQ(view->kvxDBGrid->showColumn(u"DT_EMISSAO_ALVARA"_s), c.auditoria);
        // View and host are taken down inside the loop so that the next login is read by a new
        // view from a new host.
        view->close();
        view = nullptr;
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CadastroView, LayoutIsSavedAtCloseAndLoadedAtTheNextOpening)
{
    open(u"BETO"_s);
    view->kvxDBGrid->hideColumn(u"NM_ENDERECO"_s);
    view->kvxDBGrid->showColumn(u"ID_OBRA"_s);
    // Closing is what writes the layout, to a file named after the login. The same login has to be
    // used for the second opening to find it again.
    view->close();
    view = nullptr;
    main.reset();
    const QString file = dir.file(u"BETO.ini"_s);
    ASSERT_TRUE(vireo::os::IniFile(file).sectionExists(u"GRID"_s));

    open(u"BETO"_s);
    EXPECT_FALSE(view->kvxDBGrid->visibleColumns().contains(u"NM_ENDERECO"_s));
    EXPECT_TRUE(view->kvxDBGrid->visibleColumns().contains(u"ID_OBRA"_s));
}

TEST_F(CadastroView, BrowserGoesBackHomeAtClose)
{
    open(u"BETO"_s);
    ASSERT_TRUE(view->tbsMain->isAncestorOf(main->browser));
    view->close();
    view = nullptr;
    // The host is still alive here, so the browser must have gone back by the closing itself and
    // not by the end of the window.
    EXPECT_EQ(main->browser->parentWidget(), main->browserHome);
}

TEST_F(CadastroView, BrowserSurvivesAViewFreedWithoutClosing)
{
    open(u"BETO"_s);
    // The QPointer becomes null if the browser is destroyed. Deleting the view deletes its
    // children, so the browser must have been moved out of it by then, though close was never
    // called.
    QPointer<QWidget> browser = main->browser;
    delete view;
    view = nullptr;
    ASSERT_FALSE(browser.isNull());
    EXPECT_EQ(browser->parentWidget(), main->browserHome);
}

TEST_F(CadastroView, EnterAndDoubleClickOpenTheForm)
{
    open(u"BETO"_s);
    auto *form = child(u"tshForm"_s);
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Return);
    EXPECT_EQ(view->PageControl->activePage(), form);
    action(u"actAlternaFormGrid"_s)->trigger();
    EXPECT_EQ(view->PageControl->activePage(), view->tbsGrid);
    // The signal is emitted directly, so this checks what the view does on a double click and not
    // how the grid recognises one.
    emit view->kvxDBGrid->rowDoubleClicked(0);
    EXPECT_EQ(view->PageControl->activePage(), form);
    // The owner's number takes the form of its kind.
    auto *numero = child<QLineEdit>(u"dmtIdResponsavel"_s);
    // Moving the list moves the form with it, and the number editor has to change its mask with
    // the kind of the owner: 14 digits for work A, 11 for work B.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    EXPECT_EQ(numero->displayText(), u"12.345.678/0001-99"_s);
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraB));
    EXPECT_EQ(numero->displayText(), u"123.456.789-01"_s);
}

// The owner's number takes his kind's form also when the form first opens on him.
TEST_F(CadastroView, TheFirstOwnerShownHasTheFormOfHisKind)
{
    // Without work A the list opens on work B at once. No move from one owner to another takes
    // place, so the editor's form has to be right from the first row.
    db.executeCommitted(u"DELETE FROM OBRA WHERE ID_OBRA = ?"_s, {obraA});
    open(u"BETO"_s);
    ASSERT_EQ(masterRows(), 1);
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Return);
    ASSERT_EQ(view->PageControl->activePage(), child(u"tshForm"_s));
    EXPECT_EQ(child<QLineEdit>(u"dmtIdResponsavel"_s)->displayText(), u"123.456.789-01"_s);
}

TEST_F(CadastroView, ABuilderOfNoKindYetTakesTheCpfFormAndACnpjOneTheCnpjForm)
{
    open(u"BETO"_s);
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    action(u"actDadosObra"_s)->trigger();
    child<QTabWidget>(u"pgcCadastro"_s)->setCurrentIndex(1);
    child<QTabWidget>(u"pgcObra"_s)->setCurrentWidget(child(u"tshConstrutor"_s));
    auto *construtor = child<QLineEdit>(u"dmtIdConstrutor"_s);
    ASSERT_TRUE(query(u"queObra"_s)->fieldByName(u"CS_TIP_RESP_SOL"_s)->isNull());
    // A slash occurs in the 14-digit form but not in the 11-digit one, so looking for it tells the
    // two masks apart. Setting the kind below must change the mask at once, without the editor
    // being left.
    EXPECT_FALSE(construtor->inputMask().contains(u'/')) << construtor->inputMask().toStdString();
    query(u"queObra"_s)->edit();
    query(u"queObra"_s)->fieldByName(u"CS_TIP_RESP_SOL"_s)->setValue(u"1"_s);
    EXPECT_TRUE(construtor->inputMask().contains(u'/')) << construtor->inputMask().toStdString();
    query(u"queObra"_s)->cancel();
}

TEST_F(CadastroView, CepEditorsTakeTheClipboardLookUpAndRefuseUnknownCodes)
{
    open(u"BETO"_s);
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    action(u"actDadosObra"_s)->trigger();
    auto *cep = child<QLineEdit>(u"dedMasterCep"_s);
    kvx::KvxQuery *dono = query(u"queResponsavel"_s);
    ASSERT_EQ(dono->fieldByName(u"NU_CEP"_s)->asString(), cepRua());

    // Passing through keeps the number and complement.
    view->window()->activateWindow();
    cep->setFocus();
    QApplication::clipboard()->clear();
    child(u"dedNM_RESPONSAVEL_dsrResponsavel"_s)->setFocus();
    QCoreApplication::processEvents();
    // The code was not changed while the editor had the focus, so leaving it must not run a lookup
    // that would overwrite the address.
    EXPECT_EQ(dono->fieldByName(u"COMPL_ENDERECO"_s)->asString(), u"SALA 2"_s);

    // The lookup's CEP on the clipboard: taken on entry, looked up, the clipboard emptied.
    QApplication::clipboard()->setText(cepBairro());
    cep->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(dono->state(), vireo::db::DataSetState::Edit);
    EXPECT_EQ(dono->fieldByName(u"NU_CEP"_s)->asString(), cepBairro());
    EXPECT_EQ(dono->fieldByName(u"NM_BAIRRO"_s)->asString(), u"CENTRO"_s);
    // A different code means a different address, so the complement "SALA 2" of the old one is
    // cleared, unlike above where the code stayed the same.
    EXPECT_TRUE(dono->fieldByName(u"COMPL_ENDERECO"_s)->isNull());

    // An unknown CEP: one message, the old CEP back, the focus back in the editor.
    cep->setFocus();
    cep->selectAll();
    // Seven eights, a letter and one more eight are typed; without the letter eight digits remain,
    // which is a complete code.
    QTest::keyClicks(cep, u"8888888a8"_s); // the letter is refused
    EXPECT_EQ(cep->text(), u"88888888"_s);
    child(u"dedNM_RESPONSAVEL_dsrResponsavel"_s)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList{u"CEP inexistente."_s});
    // The code that comes back is the one the editor had before the typing, from the clipboard,
    // and not the stored one, since the row is still being edited.
    EXPECT_EQ(dono->fieldByName(u"NU_CEP"_s)->asString(), cepBairro());
    EXPECT_TRUE(cep->hasFocus());
    dono->cancel();

    // F5's button: the editor is left, then the host's lookup runs; F5 itself does the same.
    action(u"actConsultaCep"_s)->trigger();
    EXPECT_EQ(main->cepLookups, 1);
    // The action counted one lookup, and the key pressed inside the editor must add exactly one
    // more.
    cep->setFocus();
    QTest::keyClick(cep, Qt::Key_F5);
    EXPECT_EQ(main->cepLookups, 2);
    EXPECT_EQ(child<QLineEdit>(u"dedCS_UF_dsrResponsavel"_s)->isEnabled(), false);
    EXPECT_EQ(child<QLineEdit>(u"dedID_MUNICIPIO_dsrResponsavel"_s)->isEnabled(), false);
}

TEST_F(CadastroView, EditorsTypeUpperCaseAndTelephonesTheirCharactersOnly)
{
    open(u"BETO"_s);
    action(u"actDadosObra"_s)->trigger();
    view->window()->activateWindow();
    auto *nome = child<QLineEdit>(u"dedNM_RESPONSAVEL_dsrResponsavel"_s);
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, u"jo"_s);
    // The accented letter is sent as an event with no key code, only its text, so the change to
    // upper case has to work from the text and for letters beyond ASCII.
    QKeyEvent til(QEvent::KeyPress, 0, Qt::NoModifier, u"ã"_s);
    QApplication::sendEvent(nome, &til);
    QTest::keyClicks(nome, u"o"_s);
    EXPECT_EQ(nome->text(), u"JOÃO"_s);
    auto *telefone = child<QLineEdit>(u"dedNU_TELEFONE_dsrResponsavel"_s);
    telefone->setFocus();
    QTest::keyClicks(telefone, u"(41) 3333-x4444"_s);
    // The space and the "x" are dropped while brackets and hyphen stay: "(41) 3333-x4444" becomes
    // "(41)3333-4444".
    EXPECT_EQ(telefone->text(), u"(41)3333-4444"_s);
    query(u"queResponsavel"_s)->cancel();
}

TEST_F(CadastroView, QueryByExampleShowsTheListsOwnKindAndNumber)
{
    open(u"BETO"_s);
    auto *numero = child(u"dmtIdResponsavel"_s);
    auto *numeroQbe = child(u"dmtQBEIdResponsavel"_s);
    action(u"actDadosObra"_s)->trigger();
    // The choice between the two editors is made when the action list updates, so the test calls
    // the update itself after each change of mode instead of waiting for idle time.
    view->actlMain->update();
    EXPECT_TRUE(numero->isVisible());
    EXPECT_FALSE(numeroQbe->isVisible());
    view->kvxMasterQuery->SetQBE();
    view->actlMain->update();
    EXPECT_FALSE(numero->isVisible());
    EXPECT_TRUE(numeroQbe->isVisible());
    view->kvxMasterQuery->ExecQBE();
    view->actlMain->update();
    EXPECT_TRUE(numero->isVisible());
}

TEST_F(CadastroView, AreaEditorsFormatOnExitAndTheTotalFollows)
{
    open(u"BETO"_s);
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    action(u"actDadosObra"_s)->trigger();
    child<QTabWidget>(u"pgcCadastro"_s)->setCurrentIndex(1);
    child<QTabWidget>(u"pgcObra"_s)->setCurrentIndex(1);
    auto *area = child<QLineEdit>(u"cueVL_AREA_CONSTR"_s);
    auto *existente = child<QLineEdit>(u"cueVL_AREA_EXISTENTE"_s);
    EXPECT_EQ(area->text(), u"80,00"_s);
    view->window()->activateWindow();
    area->setFocus();
    area->selectAll();
    QTest::keyClicks(area, u"12,5,67"_s); // the second separator is dropped
    EXPECT_EQ(area->text(), u"12,567"_s);
    existente->setFocus();
    QCoreApplication::processEvents();
    // Leaving the editor cuts the number to two decimals and does not round it: 12,567 becomes
    // 12,56, where rounding would give 12,57.
    EXPECT_EQ(area->text(), u"12,56"_s);
    kvx::KvxQuery *obra = query(u"queObra"_s);
    EXPECT_DOUBLE_EQ(obra->fieldByName(u"VL_AREA_CONSTR"_s)->asFloat(), 12.56);
    existente->selectAll();
    QTest::keyClicks(existente, u"20"_s);
    area->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(existente->text(), u"20,00"_s);
    // New and existing area are added from the values as cut on exit: 12,56 + 20,00 = 32,56.
    EXPECT_EQ(child<QLineEdit>(u"edtAreaTotal"_s)->text(), u"32,56"_s);
    obra->cancel();
}

} // namespace

} // namespace vireo::registration::test

namespace vireo::registration::test {
namespace {

// The list and the form as a clerk sees them; with VIREO_SCREENSHOT_DIR set the pictures are
// written there (the README's pictures).
// At 1366x768 the host leaves the view about 680 pixels below its menu and above its status
// bar; a taller view made the main window grow past the screen's bottom.
TEST_F(CadastroView, TheFormFitsA1366x768ScreenAndItsPagesScroll)
{
    open(u"BETO"_s);
    action(u"actDadosObra"_s)->trigger();
    QCoreApplication::processEvents();
    // The minimum size is what the layouts cannot shrink below. At 640 it stays under the space
    // the host leaves, so the view never forces the window to grow.
    EXPECT_LE(view->minimumSizeHint().height(), 640);
    EXPECT_LE(view->minimumSizeHint().width(), 1366);
    for (const QString &editor : {u"dedNM_OBRA_dsrObra"_s, u"grdHabitese"_s}) {
        QWidget *w = child(editor);
        ASSERT_NE(w, nullptr);
        QWidget *area = w->parentWidget();
        // Climbs from the editor through its parents to the first scroll area. Ending at null
        // would mean that the page cannot scroll and that a low window cuts the editor off.
        while (area && !qobject_cast<QScrollArea *>(area))
            area = area->parentWidget();
        EXPECT_NE(area, nullptr) << editor.toStdString();
    }
}

TEST_F(CadastroView, PicturesOfTheListAndTheForm)
{
    db.executeCommitted(u"UPDATE RESPONSAVEL SET NM_RESPONSAVEL = 'CONSTRUTORA HORIZONTE LTDA', NM_BAIRRO = 'JARDIM', "
                        u"ID_MUNICIPIO = '01234', NM_CIDADE = 'VILA TESTE', NM_ENDERECO = 'RUA DAS ACÁCIAS', "
                        u"NU_DDD_TEL = '41', NU_TELEFONE = '3333-4444', TE_EMAIL = 'obras@horizonte.com.br' "
                        u"WHERE ID_RESPONSAVEL = '12345678000199'"_s);
    db.executeCommitted(u"UPDATE RESPONSAVEL SET NM_RESPONSAVEL = 'MARIA DA SILVA' WHERE ID_RESPONSAVEL = '12345678901'"_s);
    db.executeCommitted(u"UPDATE OBRA SET ID_ALVARA = '12/2026', NM_OBRA = 'EDIFÍCIO HORIZONTE' WHERE ID_OBRA = ?"_s, {obraA});
    db.executeCommitted(u"UPDATE OBRA SET ID_ALVARA = '13/2026', NM_OBRA = 'RESIDÊNCIA SILVA', NM_ENDERECO = 'RUA XV' "
                        u"WHERE ID_OBRA = ?"_s, {obraB});
    open(u"BETO"_s);
    main->resize(1100, 760);
    QCoreApplication::processEvents();
    const QImage lista = view->grab().toImage();
    ASSERT_FALSE(lista.isNull());
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    action(u"actDadosObra"_s)->trigger();
    QCoreApplication::processEvents();
    const QImage formulario = view->grab().toImage();
    EXPECT_NE(lista, formulario);
    // Without the variable no file is written, and the test then checks only that both pages can
    // be drawn and look different.
    const QString target = qEnvironmentVariable("VIREO_SCREENSHOT_DIR");
    if (!target.isEmpty()) {
        EXPECT_TRUE(lista.save(target + u"/registration-list.png"_s, "PNG"));
        EXPECT_TRUE(formulario.save(target + u"/registration-form.png"_s, "PNG"));
    }
}

} // namespace
} // namespace vireo::registration::test

namespace vireo::registration::test {

namespace {

// Adds what the tests of entering, saving and deleting need: a count of stored rows, a short way
// to set a dataset's field, and the refresh of the actions' states.
class CadastroFluxoView : public CadastroView
{
protected:
    int count(const QString &sql, const std::vector<db::Value> &ps = {})
    {
        // The count goes to the database and not through the view's datasets, so rows that are
        // only waiting in a dataset's cache are not counted.
        return db.autoRun([&](db::Transaction &t) { return t.scalar(sql, ps).toInt(); });
    }
    void set(const QString &queryName, const QString &field, const db::Value &v)
    {
        query(queryName)->fieldByName(field)->setValue(v);
    }
    // Whether an action is enabled is worked out during this update, so it is called before a test
    // asks isEnabled.
    void idle() { view->actlMain->update(); }
};

TEST_F(CadastroFluxoView, LevelOneKeysDoNothingInTheList)
{
    open(u"ANA"_s);
    const int rows = masterRows();
    // For a user who may change data, Insert opens the form in example mode. At level 1 page, mode
    // and number of rows have to stay as they were, and no message may explain why.
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Insert);
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Delete);
    idle();
    EXPECT_EQ(view->PageControl->activePage(), view->tbsGrid);
    EXPECT_FALSE(view->kvxMasterQuery->QBEMode());
    EXPECT_EQ(masterRows(), rows);
    EXPECT_FALSE(action(u"actNovaObra"_s)->isEnabled());
    EXPECT_FALSE(action(u"actApagaObra"_s)->isEnabled());
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.summary().toStdString();
}

// The checks run when the work's name, permit number and permit date editors are left see what
// was typed there, though the editor writes its field only as it loses the focus.
TEST_F(CadastroFluxoView, TheExitChecksOfTheWorksHeaderSeeWhatWasTyped)
{
    open(u"BETO"_s);
    main->activateWindow();
    // Focus changes, which set off the exit checks, reach the editors only in an active window.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraB));
    action(u"actDadosObra"_s)->trigger();
    child<QTabWidget>(u"pgcCadastro"_s)->setCurrentIndex(1);
    kvx::KvxQuery *obra = query(u"queObra"_s);
    obra->edit();
    set(u"queObra"_s, u"ID_ALVARA"_s, db::Value());
    set(u"queObra"_s, u"DT_ALVARA"_s, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    set(u"queObra"_s, u"NM_OBRA"_s, db::Value());
    auto *nome = child<QLineEdit>(u"dedNM_OBRA_dsrObra"_s);
    auto *numero = child<QLineEdit>(u"dedID_ALVARA_dsrObra"_s);
    auto *data = child<QLineEdit>(u"dedDtAlvara"_s);
    // Enters an editor, replaces its whole text and moves the focus on, which runs the exit check.
    // An empty text is made by pressing Delete on the selection. The focus is asserted first,
    // since keys sent to an editor without it would prove nothing about leaving it.
    const auto digitaESai = [](QLineEdit *editor, const QString &texto, QWidget *proximo) {
        editor->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor->hasFocus());
        editor->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, texto);
        proximo->setFocus();
        QCoreApplication::processEvents();
    };

    // Each of the three fields is null when its editor is entered. A check that looked at the
    // field before the editor had written it would therefore find nothing and complain.
    digitaESai(nome, u"casa nova"_s, numero);
    digitaESai(numero, u"5/2026"_s, data);
    set(u"queObra"_s, u"DT_ALVARA"_s, db::Value());
    digitaESai(data, u"21/12/2026"_s, nome);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(obra->fieldByName(u"NM_OBRA"_s)->asString(), u"CASA NOVA"_s);
    EXPECT_EQ(obra->fieldByName(u"ID_ALVARA"_s)->asString(), u"5/2026"_s);
    EXPECT_EQ(obra->fieldByName(u"DT_ALVARA"_s)->asDateTime().date(), QDate(2026, 12, 21));
    EXPECT_TRUE(nome->hasFocus());

    // Emptied, the name and the date are asked for and the focus goes back to them.
    digitaESai(data, QString(), nome);
    EXPECT_EQ(messages.texts(), QStringList{u"Data do Alvará deve ser informada."_s});
    EXPECT_TRUE(data->hasFocus());
    messages.clear();
    // The date is made valid again first, so that the message recorded next can only come from the
    // emptied name.
    digitaESai(data, u"21/12/2026"_s, numero);
    digitaESai(nome, QString(), numero);
    EXPECT_EQ(messages.texts(), QStringList{u"Deve ser informado um nome para a Obra."_s});
    EXPECT_TRUE(nome->hasFocus());
    obra->cancel();
}

TEST_F(CadastroFluxoView, ANewOwnerAndWorkAreEnteredProposedAndSaved)
{
    // Switches on the automatic permit numbers and puts the generator at 40, so the number
    // proposed below must be 41 followed by the current year.
    db.executeCommitted(u"UPDATE PREFEITURA SET CS_SEQ_ALVARA = 'T'"_s);
    db.executeCommitted(u"SET GENERATOR GEN_ALVARA TO 40"_s);
    open(u"BETO"_s);
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Insert);
    EXPECT_EQ(view->PageControl->activePage(), child(u"tshForm"_s));
    ASSERT_TRUE(view->kvxMasterQuery->QBEMode());
    idle();
    EXPECT_TRUE(action(u"actCancelaAlteracoes"_s)->isEnabled());
    // The owner's kind and number typed into the example row, then the number editor left.
    view->kvxMasterQuery->fieldByName(u"CS_TIP_RESP"_s)->setValue(u"3"_s);
    view->kvxMasterQuery->fieldByName(u"ID_RESPONSAVEL"_s)->setValue(u"98765432100"_s);
    auto *numeroQbe = child<QLineEdit>(u"dmtQBEIdResponsavel"_s);
    numeroQbe->setFocus();
    QMetaObject::invokeMethod(numeroQbe, "exited");
    // Leaving the number editor ends the example mode. No owner has this number, so owner and work
    // both start as new rows.
    ASSERT_FALSE(view->kvxMasterQuery->QBEMode());
    EXPECT_EQ(query(u"queResponsavel"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(query(u"queObra"_s)->state(), db::DataSetState::Insert);
    idle();
    EXPECT_TRUE(action(u"actSalvaRegistro"_s)->isEnabled());
    // While new rows are open the way back to the list is closed; it opens again after the save.
    EXPECT_FALSE(action(u"actAlternaFormGrid"_s)->isEnabled());

    for (const auto &[f, v] : std::initializer_list<std::pair<QString, db::Value>>{
             {u"NM_RESPONSAVEL"_s, u"MARIA"_s}, {u"NU_CEP"_s, cepRua()}, {u"NM_ENDERECO"_s, u"DAS ACÁCIAS"_s},
             {u"NM_BAIRRO"_s, u"JARDIM"_s}, {u"NM_CIDADE"_s, u"VILA TESTE"_s}, {u"CS_UF"_s, u"SC"_s},
             {u"NU_ENDERECO"_s, u"12"_s}})
        set(u"queResponsavel"_s, f, v);
    // NM_OBRA is not among these fields, so everything else the rules ask for is there and the
    // first save stops at the name alone.
    for (const auto &[f, v] : std::initializer_list<std::pair<QString, db::Value>>{
             {u"NU_CEP"_s, cepRua()}, {u"CS_UF"_s, u"PR"_s}, {u"NM_BAIRRO"_s, u"CENTRO"_s},
             {u"NM_CIDADE"_s, u"SÃO JOSÉ"_s}, {u"ID_MUNICIPIO"_s, municipioPrefeitura()},
             {u"NM_ENDERECO"_s, u"AVENIDA BRASIL"_s}, {u"NU_ENDERECO"_s, u"1500"_s},
             {u"DT_INICIO"_s, QDateTime(QDate::currentDate(), QTime(0, 0))}, {u"CS_TIP_OCUP_CONSTR"_s, u"1"_s},
             {u"CS_TIP_CONSTR_CONSTR"_s, u"1"_s}, {u"VL_AREA_CONSTR"_s, 80.0}, {u"NU_UNIDADE"_s, 1},
             {u"NU_PAVIMENTO"_s, 1}, {u"DT_ALVARA"_s, QDateTime(QDate::currentDate(), QTime(0, 0))}})
        set(u"queObra"_s, f, v);
    set(u"queVinculo"_s, u"TP_QUALIFIC_KELM"_s, u"51"_s);
    idle();
    ASSERT_TRUE(action(u"actAtribuiAlvara"_s)->isEnabled());
    action(u"actAtribuiAlvara"_s)->trigger();
    const QString proposto = u"41/%1"_s.arg(QDate::currentDate().year());
    EXPECT_EQ(query(u"queObra"_s)->fieldByName(u"ID_ALVARA"_s)->asString(), proposto);

    // The name left empty: the rule's message, nothing written, still editable.
    set(u"queObra"_s, u"NM_OBRA"_s, db::Value());
    action(u"actSalvaRegistro"_s)->trigger();
    EXPECT_EQ(messages.texts(), QStringList{u"O campo NOME da Obra deve ser preenchido."_s});
    // The owner's row is complete and could be written by itself. A refused save must not leave it
    // behind without its work.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '98765432100'"_s), 0);
    idle();
    EXPECT_TRUE(action(u"actSalvaRegistro"_s)->isEnabled());

    set(u"queObra"_s, u"NM_OBRA"_s, u"CASA NOVA"_s);
    action(u"actSalvaRegistro"_s)->trigger();
    // This is still the one message of the refused save; the successful one adds none.
    EXPECT_EQ(messages.texts().size(), 1) << messages.summary().toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA O JOIN VINCULO V ON V.ID_OBRA = O.ID_OBRA "
                    u"WHERE V.ID_RESPONSAVEL = '98765432100' AND O.ID_ALVARA = ? AND O.USUARIO = 'BETO'"_s,
                    {proposto}),
              1);
    // From 40 to 41: the proposal, the refused save and the successful save together use up a
    // single number.
    EXPECT_EQ(vireo::domain::VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 41);
    idle();
    EXPECT_FALSE(action(u"actSalvaRegistro"_s)->isEnabled());
    EXPECT_TRUE(action(u"actAlternaFormGrid"_s)->isEnabled());
    EXPECT_EQ(query(u"queObra"_s)->fieldByName(u"NM_OBRA"_s)->asString(), u"CASA NOVA"_s);

    // Back to the list of the month, on the new work.
    action(u"actAlternaFormGrid"_s)->trigger();
    EXPECT_EQ(view->PageControl->activePage(), view->tbsGrid);
    EXPECT_EQ(view->kvxMasterQuery->fieldByName(u"NM_OBRA"_s)->asString(), u"CASA NOVA"_s);
    // The three rows from the set-up and one for the new work, which has no certificate yet.
    EXPECT_EQ(masterRows(), 4);
}

// Closing the view (or logging off) while a work is being edited neither drops nor writes it
// behind the clerk's back: Sim saves as the save button does, Não drops it, Cancelar stays.
TEST_F(CadastroFluxoView, ClosingWithAWorkBeingEditedAsksWhatToDoWithIt)
{
    // Work A complete, so that its rules let it be saved.
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    db.executeCommitted(u"UPDATE OBRA SET ID_ALVARA = '5/2026', DT_ALVARA = ?, DT_INICIO = ?, CS_UF = 'PR', "
                        u"NM_BAIRRO = 'CENTRO', NM_CIDADE = 'SÃO JOSÉ', ID_MUNICIPIO = ?, CS_TIP_OCUP_CONSTR = '1', "
                        u"CS_TIP_CONSTR_CONSTR = '1', NU_UNIDADE = 1, NU_PAVIMENTO = 1 WHERE ID_OBRA = ?"_s,
                        {hoje, hoje, municipioPrefeitura(), obraA});
    const QString pergunta = u"As alterações da Obra/Responsável não foram gravadas.\r\rDeseja gravá-las antes de fechar?"_s;
    // The cases run in this order on the same database. "Sim" stores "OBRA A3", which is why the
    // last case, refused by the rules, expects "OBRA A3" in the database and not "OBRA A".
    const struct
    {
        const char *caso;
        int resposta;
        QString nome; // typed into the work's name
        bool fecha;
        QString gravado; // the name in the database afterwards
        QStringList mensagens;
    } casos[] = {
        {"Cancelar", kvx::mrCancel, u"OBRA A2"_s, false, u"OBRA A"_s, {pergunta}},
        {"Não", kvx::mrNo, u"OBRA A2"_s, true, u"OBRA A"_s, {pergunta}},
        {"Sim", kvx::mrYes, u"OBRA A3"_s, true, u"OBRA A3"_s, {pergunta}},
        {"Sim, refused by the rules", kvx::mrYes, QString(), false, u"OBRA A3"_s,
         {pergunta, u"O campo NOME da Obra deve ser preenchido."_s}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Only a case that closed the view needs a new one; after "Cancelar" the next case goes on
        // in the same view.
        if (!view)
            open(u"BETO"_s);
        ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
        action(u"actDadosObra"_s)->trigger();
        kvx::KvxQuery *obra = query(u"queObra"_s);
        // A cancelled closing leaves the work in edit, so edit is called only when the dataset is
        // back in browse.
        if (obra->state() == db::DataSetState::Browse)
            obra->edit();
        obra->fieldByName(u"NM_OBRA"_s)->setValue(c.nome.isEmpty() ? db::Value() : db::Value(c.nome));
        messages.clear();
        messages.answerNext(c.resposta);
        QPointer<kvx::KvxDBViewForm> aberta(view);
        // A closing that is called off ends in Abort, which here is an expected outcome; whether
        // the view is gone is checked below.
        try {
            view->CloseView();
        } catch (const db::Abort &) {
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(messages.texts(), c.mensagens) << messages.summary().toStdString();
        EXPECT_EQ(db.scalar(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = ?"_s, {obraA}).toString(), c.gravado);
        EXPECT_EQ(aberta.isNull(), c.fecha);
        if (aberta.isNull())
            view = nullptr;
        else
            EXPECT_EQ(query(u"queObra"_s)->state(), db::DataSetState::Edit);
    }
    // Nothing in edit: nothing asked.
    ASSERT_NE(view, nullptr);
    // The last case was refused and left the view open with its change, so the change is dropped
    // before the closing without a question is tried.
    action(u"actCancelaAlteracoes"_s)->trigger();
    messages.clear();
    QPointer<kvx::KvxDBViewForm> aberta(view);
    try {
        view->CloseView();
    } catch (const db::Abort &) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberta.isNull());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    view = nullptr;
}

TEST_F(CadastroFluxoView, DeletingFromTheListAsksAndTheCertificateNeedsItsArea)
{
    open(u"BETO"_s);
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraB));
    // The prepared answer serves one question. The second delete has none prepared, and the
    // recorder's own answer lets it go through.
    messages.answerNext(kvx::mrNo);
    action(u"actApagaObra"_s)->trigger();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = ?"_s, {obraB}), 1);
    action(u"actApagaObra"_s)->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{u"Confirma a exclusão da Obra?"_s, u"Confirma a exclusão da Obra?"_s}));
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = ?"_s, {obraB}), 0);

    // A certificate on work A through the form's list: its rules speak through the messages.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    action(u"actDadosObra"_s)->trigger();
    kvx::KvxQuery *h = query(u"queHabitese"_s);
    h->insert();
    h->fieldByName(u"ID_HABITESE"_s)->setValue(u"3/2026"_s);
    h->fieldByName(u"CS_TIP_HABITESE"_s)->setValue(u"P"_s);
    h->fieldByName(u"DT_HABITESE"_s)->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    h->fieldByName(u"AREA"_s)->setText(u"abc"_s);
    EXPECT_EQ(messages.texts().last(), u"Área do Habite-se inválida: \"abc\""_s);
    // RunGuarded turns the exception of a refused post into a recorded message, as in the running
    // program, and the test goes on. The row stays in insert state, so the area can be corrected
    // and posted again.
    kvx::RunGuarded([h] { h->post(); });
    EXPECT_EQ(messages.texts().last(), u"Deve ser informado a Área do Habite-se."_s);
    EXPECT_EQ(h->state(), db::DataSetState::Insert);
    h->fieldByName(u"AREA"_s)->setValue(80.0);
    kvx::RunGuarded([h] { h->post(); });
    EXPECT_EQ(h->state(), db::DataSetState::Browse);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ? AND ID_HABITESE = '3/2026' AND USUARIO_HABITESE = 'BETO'"_s,
                    {obraA}),
              1);
    EXPECT_EQ(h->fieldByName(u"ID_HABITESE"_s)->asString(), u"3/2026"_s);
}

// A delete the database refuses (a certificate or an owner a trigger keeps, a row another
// workstation has locked) writes nothing of owner, work, link or certificates; the list and the
// form still show the work, and the clerk reads the engine's reason.
TEST_F(CadastroFluxoView, ARefusedDeleteWritesNothingAndTheWorkStaysShown)
{
    db.executeCommitted(u"CREATE EXCEPTION E_RECUSA 'EXCLUSAO RECUSADA'"_s);
    // The two triggers stop different deletes: work A fails on its certificates, while work B has
    // none and gets as far as its owner, who has no other work.
    db.executeCommitted(u"CREATE TRIGGER T_HABITESE_FICA FOR HABITESE BEFORE DELETE AS BEGIN EXCEPTION E_RECUSA; END"_s);
    db.executeCommitted(u"CREATE TRIGGER T_RESPONSAVEL_FICA FOR RESPONSAVEL BEFORE DELETE AS BEGIN EXCEPTION E_RECUSA; END"_s);
    // Row counts of the four tables, taken once before the attempts and compared after each
    // refusal, so that a delete carried out halfway shows.
    const auto registro = [this] {
        return QList<int>{count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), count(u"SELECT COUNT(*) FROM OBRA"_s),
                          count(u"SELECT COUNT(*) FROM VINCULO"_s), count(u"SELECT COUNT(*) FROM HABITESE"_s)};
    };
    // The engine's words for the same deletes run directly.
    const auto recusa = [this](const std::vector<std::pair<QString, db::Value>> &deletes) {
        // Tries the deletes in a transaction of its own and always rolls back, so the register
        // stays as it was. The text is empty if nothing was refused, which recusou rejects before
        // comparing.
        db::Transaction t = db.startTransaction();
        QString texto;
        try {
            for (const auto &[sql, chave] : deletes)
                t.execute(sql, {chave});
        } catch (const db::FbError &e) {
            texto = kvx::TrataErrosBDE(e);
        }
        t.rollback();
        return texto;
    };
    const QString apagaObra = u"DELETE FROM OBRA WHERE ID_OBRA = ?"_s;
    const QList<int> antes = registro();
    open(u"BETO"_s);
    const int linhas = masterRows();
    // The check shared by all refusals: the question and one error with the engine's text,
    // unchanged tables, the same page, and list and form still on the work. It clears the messages
    // at the end, so each attempt starts from none.
    const auto recusou = [&](const QString &motivo, QWidget *pagina, int obra) {
        ASSERT_FALSE(motivo.isEmpty());
        ASSERT_EQ(messages.messages().size(), 2) << messages.summary().toStdString();
        EXPECT_EQ(messages.messages().at(0).text, u"Confirma a exclusão da Obra?"_s);
        EXPECT_EQ(messages.messages().at(1).kind, kvx::MessageKind::Error);
        EXPECT_EQ(messages.messages().at(1).text, motivo);
        EXPECT_EQ(registro(), antes);
        EXPECT_EQ(view->PageControl->activePage(), pagina);
        EXPECT_EQ(masterRows(), linhas);
        EXPECT_EQ(view->kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger(), obra);
        EXPECT_EQ(query(u"queObra"_s)->fieldByName(u"ID_OBRA"_s)->asInteger(), obra);
        EXPECT_FALSE(query(u"queObra"_s)->fieldByName(u"NM_OBRA"_s)->asString().isEmpty());
        // A delete left in a cache would be sent along with the next save, so none of the datasets
        // may have one waiting.
        for (const QString &q : {u"kvxMasterQuery"_s, u"queResponsavel"_s, u"queObra"_s, u"queVinculo"_s, u"queHabitese"_s})
            EXPECT_FALSE(query(q)->updatesPending()) << q.toStdString();
        messages.clear();
    };

    // From the list: work A's certificates may not go, so the work and its link stay.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    messages.answerNext(kvx::mrYes);
    action(u"actApagaObra"_s)->trigger();
    recusou(recusa({{apagaObra, obraA}}), view->tbsGrid, obraA);

    // From the form: work B goes with its link, but its owner, left without works, may not.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraB));
    action(u"actDadosObra"_s)->trigger();
    messages.answerNext(kvx::mrYes);
    action(u"actApagaRegistro"_s)->trigger();
    recusou(recusa({{apagaObra, obraB}, {u"DELETE FROM RESPONSAVEL WHERE ID_RESPONSAVEL = ?"_s, u"12345678901"_s}}),
            child(u"tshForm"_s), obraB);
    action(u"actAlternaFormGrid"_s)->trigger();
    ASSERT_EQ(view->PageControl->activePage(), view->tbsGrid);

    // From the list while another workstation holds work B: refused at once, then it goes.
    db::Database outra = db::Database::attach(params);
    db::Transaction trava = outra.startTransaction();
    // The update changes no value but locks the row for as long as this transaction stays open.
    trava.execute(u"UPDATE OBRA SET NM_OBRA = NM_OBRA WHERE ID_OBRA = ?"_s, {obraB});
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraB));
    messages.answerNext(kvx::mrYes);
    action(u"actApagaObra"_s)->trigger();
    // recusa has to run before the rollback below: it meets the same lock as the view did and so
    // gives the same text.
    recusou(recusa({{apagaObra, obraB}}), view->tbsGrid, obraB);
    trava.rollback();
    // With the lock gone the same delete succeeds, though the owner's trigger is still there: from
    // the list only the work and its link go, not the owner.
    messages.answerNext(kvx::mrYes);
    action(u"actApagaObra"_s)->trigger();
    EXPECT_EQ(messages.texts(), QStringList{u"Confirma a exclusão da Obra?"_s});
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = ?"_s, {obraB}), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VINCULO WHERE ID_OBRA = ?"_s, {obraB}), 0);
    EXPECT_EQ(masterRows(), linhas - 1);
}

} // namespace

} // namespace vireo::registration::test

namespace vireo::registration::test {

namespace {

const QString kPerguntaRestauracao =
    u"Durante a restauração do Grid para a configuração padrão, esta janela será fechada.\r\rConfirma a restauração?"_s;

// The list on paper, the design layout back, the guarded paste and the certificate list, each
// through the widgets a clerk uses.
class CadastroListaView : public CadastroView
{
protected:
    int count(const QString &sql, const std::vector<db::Value> &ps = {})
    {
        return db.autoRun([&](db::Transaction &t) { return t.scalar(sql, ps).toInt(); });
    }
    void fecha()
    {
        // Takes down view and host so that open can start again. It can also be called when the
        // view is gone already, provided view is null.
        if (view)
            view->close();
        view = nullptr;
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void ativa()
    {
        // Editors and cells receive the focus only in an active window, and the tests depend on
        // focus changes.
        main->activateWindow();
        QApplication::setActiveWindow(main.get());
    }
    // The certificate list of work A on the form, for a user who may change it.
    void certidoesDaObraA()
    {
        // A failed ASSERT in here ends only this helper and would leave the three pointers unset,
        // so callers look at HasFatalFailure before they use them.
        open(u"BETO"_s);
        ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
        action(u"actDadosObra"_s)->trigger();
        child<QTabWidget>(u"pgcCadastro"_s)->setCurrentIndex(1);
        child<QTabWidget>(u"pgcObra"_s)->setCurrentIndex(1);
        ativa();
        grdHabitese = child<kvx::KvxdxDBGrid>(u"grdHabitese"_s);
        navHabitese = child<kvx::KvxDBNavigator>(u"navHabitese"_s);
        queHabitese = query(u"queHabitese"_s);
        ASSERT_EQ(queHabitese->recordCount(), 2);
    }
    kvx::KvxdxDBGrid *grdHabitese = nullptr;
    kvx::KvxDBNavigator *navHabitese = nullptr;
    kvx::KvxQuery *queHabitese = nullptr;
    static bool clipboardHasText()
    {
        // An emptied clipboard can have no data at all or an empty text; both count as holding
        // none.
        const QMimeData *d = QApplication::clipboard()->mimeData();
        return d && d->hasText() && !d->text().isEmpty();
    }
    // Types into a cell of the certificate list as a clerk does: the first key opens the
    // cell's editor, Return writes it.
    void digitaNaCelula(vireo::ui::DataGrid *grid, const QString &field, const QString &text)
    {
        QTreeView *v = grid->view();
        // The cell is found by its field within the current row, so the typing does not depend on
        // the order of the columns.
        const QModelIndex cell = v->currentIndex().siblingAtColumn(grid->treeModel()->columnOfField(field));
        ASSERT_TRUE(cell.isValid()) << field.toStdString();
        v->setCurrentIndex(cell);
        QTest::keyClicks(v, text.left(1));
        // The first key has opened an editor, which now has the focus. It must lie inside the
        // grid, or the remaining keys would be sent to some other widget.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && v->isAncestorOf(editor)) << "no editor for " << field.toStdString();
        // A text of one letter, such as the kind "P", is complete after the first key.
        if (text.size() > 1)
            QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(CadastroListaView, RestoringTheDesignLayoutAsksEmptiesTheLayoutAndClosesTheView)
{
    open(u"BETO"_s);
    view->kvxDBGrid->hideColumn(u"NM_ENDERECO"_s);
    view->kvxDBGrid->showColumn(u"ID_OBRA"_s);
    fecha();
    const QString file = dir.file(u"BETO.ini"_s);
    ASSERT_TRUE(vireo::os::IniFile(file).sectionExists(u"GRID"_s));
    // A section that has nothing to do with the grid: restoring may remove GRID from the file but
    // has to leave this one alone.
    vireo::os::IniFile(file).writeString(u"OUTRA"_s, u"Chave"_s, u"1"_s);

    open(u"BETO"_s);
    EXPECT_TRUE(view->kvxDBGrid->visibleColumns().contains(u"ID_OBRA"_s));
    messages.answerNext(kvx::mrNo);
    action(u"actRestauraGrid"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The view is looked for under the host's page and not through the view pointer, which would
    // be dangling had "Não" closed it.
    ASSERT_NE(main->page->findChild<kvx::KvxDBViewForm *>(), nullptr) << "\"Não\" keeps the view open";
    EXPECT_TRUE(vireo::os::IniFile(file).sectionExists(u"GRID"_s));

    QPointer<kvx::KvxDBViewForm> aberta = view;
    // No answer is prepared this time, and the recorder's own answer confirms the question.
    action(u"actRestauraGrid"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberta.isNull());
    view = nullptr;
    EXPECT_EQ(messages.texts(), QStringList(2, kPerguntaRestauracao));
    // An ordinary closing saves the layout. After a restore that saving has to be left out, or the
    // section just removed would be back in the file.
    EXPECT_FALSE(vireo::os::IniFile(file).sectionExists(u"GRID"_s)) << "not saved again at close";
    EXPECT_EQ(vireo::os::IniFile(file).readString(u"OUTRA"_s, u"Chave"_s), u"1"_s);
    EXPECT_TRUE(main->browserHome->isAncestorOf(main->browser));
    main.reset();

    open(u"BETO"_s);
    EXPECT_TRUE(view->kvxDBGrid->visibleColumns().contains(u"NM_ENDERECO"_s));
    EXPECT_FALSE(view->kvxDBGrid->visibleColumns().contains(u"ID_OBRA"_s));
}

TEST_F(CadastroListaView, PrintingTheListGivesA4PagesTitledAndNumbered)
{
    // More works than one page holds; the oldest one comes last in the list.
    for (int i = 0; i < 70; ++i)
        addWork(u"12345678901"_s, QDate::currentDate(), {{u"NM_OBRA"_s, u"OBRA EXTRA %1"_s.arg(i)}});
    open(u"ANA"_s);
    view->actlMainUpdate();
    ASSERT_TRUE(action(u"actImprimeGrid"_s)->isEnabled()) << "level 1 prints too";

    // The print dialog is answered with a PDF file, as a clerk choosing "Print to File" would.
    const QString pdf = dir.file(u"lista.pdf"_s);
    bool dialogo = false;
    QTimer timer;
    timer.setInterval(20);
    // trigger() does not return while the modal dialog is open, so the dialog is answered by a
    // timer that fires every 20 ms inside its event loop. The flag makes sure that it is answered
    // once, although the timer keeps firing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!d || dialogo)
            return;
        dialogo = true;
        EXPECT_EQ(d->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        auto *impressoras = d->findChild<QComboBox *>(u"printers"_s);
        auto *arquivo = d->findChild<QLineEdit *>(u"filename"_s);
        if (!impressoras || !arquivo) {
            ADD_FAILURE() << "the print dialog has no file output";
            QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        // The last entry of the printer box is the one for output to a file.
        impressoras->setCurrentIndex(impressoras->count() - 1);
        arquivo->setText(pdf);
        // Queued, so the dialog closes after this callback has returned and not in the middle of
        // it.
        QMetaObject::invokeMethod(d, &QDialog::accept, Qt::QueuedConnection);
    });
    timer.start();
    // If a modal window is still open after 20 seconds it is rejected, so the test fails instead
    // of hanging.
    QTimer::singleShot(20000, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    action(u"actImprimeGrid"_s)->trigger();
    timer.stop();
    ASSERT_TRUE(dialogo);
    ASSERT_TRUE(QFileInfo::exists(pdf));

    QProcess texto;
    texto.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    ASSERT_TRUE(texto.waitForFinished(20000));
    // pdftotext ends each page with a form feed. Splitting there leaves an empty part after the
    // last page, which has to go before the pages are counted.
    QStringList paginas = QString::fromUtf8(texto.readAllStandardOutput()).split(u'\f');
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    const int n = int(paginas.size());
    // The 70 extra works and the three rows of the set-up make 73 rows, more than one page takes.
    // The page count n found here is then expected in the footer of each page.
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(paginas[i].contains(u"VireoPref"_s)) << i;
        EXPECT_TRUE(paginas[i].contains(u"Página %1 de %2"_s.arg(i + 1).arg(n))) << paginas[i].toStdString();
        EXPECT_TRUE(paginas[i].contains(u"Nome da Obra"_s)) << "column headers on every page";
    }
    // Every row: the oldest work closes the last page.
    EXPECT_TRUE(paginas.last().contains(u"OBRA B"_s)) << paginas.last().toStdString();
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.summary().toStdString();
}

TEST_F(CadastroListaView, ANumberOnTheClipboardIsPastedByAClickIntoTheExampleAndBuilderNumbers)
{
    // A CNPJ builder: a builder of no kind takes the CPF form.
    db.executeCommitted(u"UPDATE OBRA SET CS_TIP_RESP_SOL = '1' WHERE ID_OBRA = ?"_s, {obraA});
    open(u"BETO"_s);
    ativa();
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Insert);
    ASSERT_TRUE(view->kvxMasterQuery->QBEMode());
    view->kvxMasterQuery->fieldByName(u"CS_TIP_RESP"_s)->setValue(u"3"_s);
    auto *numeroQbe = child<QLineEdit>(u"dmtQBEIdResponsavel"_s);
    view->actlMainUpdate();
    ASSERT_TRUE(numeroQbe->isVisible());

    // Refused texts leave the editor as it was and still empty the clipboard.
    for (const QString &recusado : {u"987.654.321-00"_s, u"98765 432100"_s}) {
        // One text holds punctuation and the other a space. Neither consists of digits alone,
        // which is what the paste asks for.
        QApplication::clipboard()->setText(recusado);
        QTest::mouseClick(numeroQbe, Qt::LeftButton);
        EXPECT_FALSE(clipboardHasText()) << recusado.toStdString();
        EXPECT_TRUE(view->kvxMasterQuery->fieldByName(u"ID_RESPONSAVEL"_s)->isNull());
    }
    // Digits: pasted over the whole text; leaving the editor starts the new owner with them.
    QApplication::clipboard()->setText(u"98765432100"_s);
    numeroQbe->setFocus();
    QTest::mouseClick(numeroQbe, Qt::LeftButton);
    EXPECT_FALSE(clipboardHasText());
    // The paste delivers plain digits, and the editor groups them as 3.3.3-2 because the kind was
    // set to "3" above.
    EXPECT_EQ(numeroQbe->displayText(), u"987.654.321-00"_s);
    child(u"dedNM_RESPONSAVEL_dsrResponsavel"_s)->setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(view->kvxMasterQuery->QBEMode()) << messages.summary().toStdString();
    EXPECT_EQ(query(u"queResponsavel"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(query(u"queResponsavel"_s)->fieldByName(u"ID_RESPONSAVEL"_s)->asString(), u"98765432100"_s);
    action(u"actCancelaAlteracoes"_s)->trigger();

    // The builder's number of a stored work: the paste puts the work into editing.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    // Opened only if the form is not the active page already, as the cancelled entry may have left
    // it there.
    if (view->PageControl->activePage() != child(u"tshForm"_s))
        action(u"actDadosObra"_s)->trigger();
    child<QTabWidget>(u"pgcCadastro"_s)->setCurrentIndex(1);
    child<QTabWidget>(u"pgcObra"_s)->setCurrentWidget(child(u"tshConstrutor"_s));
    auto *construtor = child<QLineEdit>(u"dmtIdConstrutor"_s);
    QApplication::clipboard()->setText(u"11222333000181"_s);
    // The click is what starts the paste; putting the text on the clipboard alone changes nothing.
    QTest::mouseClick(construtor, Qt::LeftButton);
    EXPECT_FALSE(clipboardHasText());
    EXPECT_EQ(construtor->displayText(), u"11.222.333/0001-81"_s);
    EXPECT_EQ(query(u"queObra"_s)->state(), db::DataSetState::Edit);
    // The edit is dropped, so no change is left open when the fixture closes the view.
    query(u"queObra"_s)->cancel();
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.summary().toStdString();
}

TEST_F(CadastroListaView, AConsultingUserGetsNothingPastedIntoTheBuildersNumber)
{
    open(u"ANA"_s);
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obraA));
    action(u"actDadosObra"_s)->trigger();
    child<QTabWidget>(u"pgcCadastro"_s)->setCurrentIndex(1);
    child<QTabWidget>(u"pgcObra"_s)->setCurrentWidget(child(u"tshConstrutor"_s));
    auto *construtor = child<QLineEdit>(u"dmtIdConstrutor"_s);
    const QString antes = construtor->displayText();
    QApplication::clipboard()->setText(u"11222333000181"_s);
    QTest::mouseClick(construtor, Qt::LeftButton);
    // The clipboard is emptied even though this user may not paste, so its state alone does not
    // show that a paste took place. Text and dataset state are therefore compared as well.
    EXPECT_FALSE(clipboardHasText());
    EXPECT_EQ(construtor->displayText(), antes);
    EXPECT_EQ(query(u"queObra"_s)->state(), db::DataSetState::Browse);
}

TEST_F(CadastroListaView, ACertificateTypedIntoTheListIsCheckedAndWritten)
{
    certidoesDaObraA();
    if (HasFatalFailure())
        return;
    auto *grid = grdHabitese;
    auto *nav = navHabitese;
    kvx::KvxQuery *h = queHabitese;
    grid->view()->setFocus();

    QTest::mouseClick(nav->button(kvx::nbInsert), Qt::LeftButton);
    ASSERT_EQ(h->state(), db::DataSetState::Insert);
    view->actlMainUpdate();
    // In a new row the number can be typed. The end of the test checks the reverse for the stored
    // row, and the lock is brought up to date by the action update before each check.
    EXPECT_FALSE(grid->columnByField(u"ID_HABITESE"_s)->isReadOnly());
    // The number is typed (no automatic numbering), the kind chosen by its first letter.
    digitaNaCelula(grid, u"ID_HABITESE"_s, u"3/2026"_s);
    digitaNaCelula(grid, u"CS_TIP_HABITESE"_s, u"P"_s);
    digitaNaCelula(grid, u"DT_HABITESE"_s, QDate::currentDate().toString(u"dd/MM/yyyy"_s));
    // An unreadable area: its message, and 0 in the new row.
    digitaNaCelula(grid, u"AREA"_s, u"8O"_s);
    // The text is an 8 followed by the letter O, not a zero, so it cannot be read as a number. The
    // 0 left in the field is what the post below then refuses.
    EXPECT_EQ(messages.texts(), QStringList{u"Área do Habite-se inválida: \"8O\""_s});
    EXPECT_EQ(h->fieldByName(u"AREA"_s)->asFloat(), 0.0);
    QTest::mouseClick(nav->button(kvx::nbPost), Qt::LeftButton);
    EXPECT_EQ(messages.texts().last(), u"Deve ser informado a Área do Habite-se."_s);
    EXPECT_EQ(h->state(), db::DataSetState::Insert);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE WHERE ID_HABITESE = '3/2026'"_s), 0);

    // The row is still in insert state with the other cells filled, so correcting the area is
    // enough.
    digitaNaCelula(grid, u"AREA"_s, u"80"_s);
    QTest::mouseClick(nav->button(kvx::nbPost), Qt::LeftButton);
    EXPECT_EQ(h->state(), db::DataSetState::Browse) << messages.summary().toStdString();
    // The user is written although it was never typed. Casting the date drops a time part, so only
    // the day is compared.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ? AND ID_HABITESE = '3/2026' AND "
                    u"CS_TIP_HABITESE = 'P' AND AREA = 80 AND USUARIO_HABITESE = 'BETO' AND "
                    u"CAST(DT_HABITESE AS DATE) = CAST('TODAY' AS DATE)"_s,
                    {obraA}),
              1);
    // The two certificates of the set-up and the new one.
    EXPECT_EQ(h->recordCount(), 3);
    EXPECT_EQ(h->fieldByName(u"ID_HABITESE"_s)->asString(), u"3/2026"_s) << "focused again after the reopen";
    // A stored certificate's number is not typed over.
    view->actlMainUpdate();
    EXPECT_TRUE(grid->columnByField(u"ID_HABITESE"_s)->isReadOnly());
}

// A certificate the database keeps (here a trigger) stays in the list, whether its button or
// the grid's key deleted it, and no delete is left waiting for the next write.
TEST_F(CadastroListaView, ACertificateTheDatabaseKeepsStaysListed)
{
    db.executeCommitted(u"CREATE EXCEPTION E_RECUSA 'EXCLUSAO RECUSADA'"_s);
    db.executeCommitted(u"CREATE TRIGGER T_HABITESE_FICA FOR HABITESE BEFORE DELETE AS BEGIN EXCEPTION E_RECUSA; END"_s);
    QString recusa;
    // The expected text is taken from the same delete run directly. The trigger refuses it, so
    // both certificates are still there when the view opens.
    try {
        db.executeCommitted(u"DELETE FROM HABITESE WHERE ID_OBRA = ?"_s, {obraA});
    } catch (const db::FbError &e) {
        recusa = kvx::TrataErrosBDE(e);
    }
    ASSERT_FALSE(recusa.isEmpty());
    certidoesDaObraA();
    if (HasFatalFailure())
        return;
    const QString numero = queHabitese->fieldByName(u"ID_HABITESE"_s)->asString();

    // Both ways lead to the same delete. The key is Ctrl+Delete and goes to the tree inside the
    // grid, which needs the focus to take it.
    const std::vector<std::pair<const char *, std::function<void()>>> caminhos{
        {"the navigator's button", [&] { QTest::mouseClick(navHabitese->button(kvx::nbDelete), Qt::LeftButton); }},
        {"the grid's key", [&] {
             messages.answerNext(kvx::mrYes);
             grdHabitese->view()->setFocus();
             QTest::keyClick(grdHabitese->view(), Qt::Key_Delete, Qt::ControlModifier);
         }},
    };
    for (const auto &[caminho, apaga] : caminhos) {
        SCOPED_TRACE(caminho);
        messages.clear();
        apaga();
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messages.texts().last(), recusa) << messages.summary().toStdString();
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE"_s), 2);
        EXPECT_EQ(queHabitese->recordCount(), 2);
        EXPECT_FALSE(queHabitese->updatesPending());
        EXPECT_EQ(queHabitese->state(), db::DataSetState::Browse);
        // The very certificate that was to be deleted must still be found, not just the same
        // number of rows.
        EXPECT_TRUE(queHabitese->locate(u"ID_HABITESE"_s, numero));
    }
}

} // namespace

} // namespace vireo::registration::test

namespace vireo::registration::test {

namespace {

// A certificate typed into its list and not yet written by the list's own button.
class CertidaoPendenteView : public CadastroListaView
{
protected:
    // A new certificate of work A with everything typed but, when asked, its area.
    void digitaCertidao(const QString &numero, bool comArea)
    {
        // Each way of going on starts from a new view, since the one before may have left the form
        // or closed the view.
        if (view)
            fecha();
        messages.clear();
        certidoesDaObraA();
        if (HasFatalFailure())
            return;
        grdHabitese->view()->setFocus();
        QTest::mouseClick(navHabitese->button(kvx::nbInsert), Qt::LeftButton);
        ASSERT_EQ(queHabitese->state(), db::DataSetState::Insert);
        digitaNaCelula(grdHabitese, u"ID_HABITESE"_s, numero);
        digitaNaCelula(grdHabitese, u"CS_TIP_HABITESE"_s, u"P"_s);
        digitaNaCelula(grdHabitese, u"DT_HABITESE"_s, QDate::currentDate().toString(u"dd/MM/yyyy"_s));
        // Without its area the row is complete except for one value, so its check gives exactly
        // one message.
        if (comArea)
            digitaNaCelula(grdHabitese, u"AREA"_s, u"80"_s);
        view->actlMainUpdate();
        // A certificate can be issued only once it is stored, so the action stays off while the
        // row is being typed.
        ASSERT_FALSE(action(u"actEmiteHabitese"_s)->isEnabled());
        ASSERT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    }
    int gravadas(const QString &numero)
    {
        return count(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ? AND ID_HABITESE = ?"_s, {obraA, numero});
    }
    // What the clerk goes on with after typing the certificate.
    std::vector<std::pair<const char *, std::function<void()>>> caminhos()
    {
        // Each entry pairs a name for the trace with a step. The lambdas capture this and look up
        // their widgets when they are called, because digitaCertidao replaces the view between one
        // way and the next.
        return {
            {"a click into another editor", [this] { QTest::mouseClick(child(u"dedDtInicio"_s), Qt::LeftButton); }},
            {"a click on the greyed Emitir Habite-se",
             [this] { QTest::mouseClick(child<QToolButton>(u"tbtEmiteHabiteseForm"_s), Qt::LeftButton); }},
            {"back to the list", [this] { action(u"actAlternaFormGrid"_s)->trigger(); }},
            {"a new work for the owner", [this] { action(u"actNovoRegistro"_s)->trigger(); }},
            {"saving the work", [this] {
                 // The work's name is changed as well, since saving is offered only when there is
                 // something to save.
                 kvx::KvxQuery *obra = query(u"queObra"_s);
                 obra->edit();
                 obra->fieldByName(u"NM_OBRA"_s)->setValue(u"OBRA A2"_s);
                 view->actlMainUpdate();
                 ASSERT_TRUE(action(u"actSalvaRegistro"_s)->isEnabled());
                 action(u"actSalvaRegistro"_s)->trigger();
             }},
            {"closing the view", [this] {
                 // When the certificate is refused the closing is called off with Abort; the tests
                 // judge the outcome by the view and the rows.
                 try {
                     view->CloseView();
                 } catch (const db::Abort &) {
                 }
             }},
        };
    }
};

TEST_F(CertidaoPendenteView, ATypedCertificateIsWrittenWhenTheClerkGoesOn)
{
    int n = 10;
    for (const auto &[caminho, segue] : caminhos()) {
        SCOPED_TRACE(caminho);
        // The counter is raised before use, so the six ways get 11/2026 to 16/2026 and each finds
        // only its own certificate.
        const QString numero = u"%1/2026"_s.arg(++n);
        digitaCertidao(numero, true);
        if (HasFatalFailure())
            return;
        segue();
        QCoreApplication::processEvents();
        EXPECT_EQ(gravadas(numero), 1) << messages.summary().toStdString();
        // Removed again, because the next digitaCertidao asserts that work A has exactly its two
        // certificates.
        db.executeCommitted(u"DELETE FROM HABITESE WHERE ID_HABITESE = ?"_s, {numero});
    }
    // Still on the certificates: the one written is current, so "Emitir Habite-se" can take it.
    digitaCertidao(u"30/2026"_s, true);
    if (HasFatalFailure())
        return;
    QTest::mouseClick(child(u"dedDtInicio"_s), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Leaving the list has written the row, and the dataset still stands on it after the write.
    EXPECT_EQ(queHabitese->state(), db::DataSetState::Browse);
    EXPECT_EQ(queHabitese->fieldByName(u"ID_HABITESE"_s)->asString(), u"30/2026"_s);
}

TEST_F(CertidaoPendenteView, ACertificateItsChecksRefuseKeepsTheClerkOnIt)
{
    int n = 20;
    for (const auto &[caminho, segue] : caminhos()) {
        SCOPED_TRACE(caminho);
        const QString numero = u"%1/2026"_s.arg(++n);
        digitaCertidao(numero, false);
        if (HasFatalFailure())
            return;
        // Tells after the step whether the view was destroyed, which the plain pointer could not.
        QPointer<kvx::KvxDBViewForm> aberta(view);
        segue();
        QCoreApplication::processEvents();
        ASSERT_TRUE(aberta && aberta->isVisible()) << "the view stays open";
        // One message for each way: a step that sets off the check twice, by the loss of focus and
        // again by its action, would show here.
        EXPECT_EQ(messages.texts(), QStringList{u"Deve ser informado a Área do Habite-se."_s});
        EXPECT_EQ(queHabitese->state(), db::DataSetState::Insert);
        EXPECT_EQ(queHabitese->fieldByName(u"ID_HABITESE"_s)->asString(), numero) << "nothing typed is lost";
        EXPECT_EQ(view->PageControl->activePage(), child(u"tshForm"_s));
        // The focus may be in the editor of a cell or on the tree itself; both let the clerk go on
        // typing the missing area.
        EXPECT_TRUE(grdHabitese->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grdHabitese->view());
        EXPECT_EQ(gravadas(numero), 0);
    }
}

// Typed with the keyboard alone: Tab moves from cell to cell without writing the half-typed
// row; past the last cell the focus leaves the list and the certificate is written.
TEST_F(CertidaoPendenteView, TabGoesFromCellToCellAndPastTheLastOneWrites)
{
    certidoesDaObraA();
    if (HasFatalFailure())
        return;
    QTreeView *v = grdHabitese->view();
    v->setFocus();
    QTest::mouseClick(navHabitese->button(kvx::nbInsert), Qt::LeftButton);
    ASSERT_EQ(queHabitese->state(), db::DataSetState::Insert);
    const auto coluna = [this](const QString &campo) { return grdHabitese->treeModel()->columnOfField(campo); };
    // Into the cell's editor: the one Tab opened, else the first key opens it.
    const auto digita = [&](const QString &texto) {
        QWidget *editor = QApplication::focusWidget();
        QString resto = texto;
        if (!editor || editor == v || !v->isAncestorOf(editor)) {
            QTest::keyClicks(v, texto.left(1));
            editor = QApplication::focusWidget();
            // The tree has used the first character to open the editor, so only the rest is typed
            // into it.
            resto = texto.mid(1);
        }
        ASSERT_TRUE(editor && v->isAncestorOf(editor));
        QTest::keyClicks(editor, resto);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    v->setCurrentIndex(v->currentIndex().siblingAtColumn(coluna(u"ID_HABITESE"_s)));
    digita(u"40/2026"_s);
    EXPECT_EQ(v->currentIndex().column(), coluna(u"CS_TIP_HABITESE"_s));
    digita(u"P"_s);
    EXPECT_EQ(v->currentIndex().column(), coluna(u"DT_HABITESE"_s));
    digita(QDate::currentDate().toString(u"dd/MM/yyyy"_s));
    EXPECT_EQ(v->currentIndex().column(), coluna(u"AREA"_s));
    digita(u"80"_s);
    // TX_OBS is the last cell. Four cells have been filled by now, and the checks below show that
    // moving between them neither wrote the row nor raised a message.
    EXPECT_EQ(v->currentIndex().column(), coluna(u"TX_OBS"_s));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(queHabitese->state(), db::DataSetState::Insert);
    // Nothing is typed into the last cell: the Tab goes to the tree itself, and the focus leaves
    // the list.
    QTest::keyClick(v, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grdHabitese->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(gravadas(u"40/2026"_s), 1) << messages.summary().toStdString();
}

TEST_F(CertidaoPendenteView, ANewCertificateNothingWasTypedIntoGoesQuietly)
{
    certidoesDaObraA();
    if (HasFatalFailure())
        return;
    grdHabitese->view()->setFocus();
    QTest::mouseClick(navHabitese->button(kvx::nbInsert), Qt::LeftButton);
    ASSERT_EQ(queHabitese->state(), db::DataSetState::Insert);
    QTest::mouseClick(child(u"dedDtInicio"_s), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Back in browse without a write or a message: an untouched new row is dropped and not
    // checked. With something typed into it, leaving would have asked for the missing area.
    EXPECT_EQ(queHabitese->state(), db::DataSetState::Browse);
    EXPECT_EQ(queHabitese->recordCount(), 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE"_s), 2);
}

} // namespace

} // namespace vireo::registration::test
