/*
 * Checks how code inside a docked view finds its main window's components and the logged-in user.
 * A small imitation window supplies the object tree and the status panel texts. The component
 * lookup climbs that tree, the login is cut out of a panel text, and the user record is then
 * filled from the USUARIOS row with that login.
 */
#include "DomainFixture.h"

#include "vireo/domain/VireoLibMain.h"

#include <QAction>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;
using vireo::domain::test::RegisterDatabase;

namespace {

// The parts of a main window the modules reach: a status bar with its panel texts and an
// action, and a page with a view docked into it.
struct MainWindow
{
    // Declared first because the initializers below take its address as parent; it also deletes
    // those children when it is destroyed.
    QWidget window;
    QStatusBar *status = new QStatusBar(&window);
    QTabWidget *pages = new QTabWidget(&window);
    // Has no parent until addTab in the constructor puts it under the window; without that step a
    // climb from the view would end here.
    QWidget *page = new QWidget;
    QWidget *view = new QWidget(page);
    QObject *viewQuery = new QObject(view);
    QAction *action = new QAction(&window);

    explicit MainWindow(const QString &userPanel)
    {
        window.setObjectName(u"frmMain"_s);
        status->setObjectName(u"stbMain"_s);
        // The first panel holds a colon too: a login cut from it would be "Local", so the tests
        // depend on the middle one being read.
        status->setProperty("Panels", QStringList{u" BD: Local"_s, userPanel, u" Tabela CEP atualizada em: "_s});
        action->setObjectName(u"actTabCep"_s);
        pages->addTab(page, u"Cadastramento de Obras"_s);
    }
};

} // namespace

TEST(PegaComponenteDoMain, ClimbsFromADockedViewToTheWindow)
{
    MainWindow main(u" Usuário conectado: ADMIN"_s);
    EXPECT_EQ(VireoLib::PegaComponenteDoMain(main.viewQuery, u"stbMain"_s), main.status);
    EXPECT_EQ(VireoLib::PegaComponenteDoMain(main.view, u"actTabCep"_s), main.action);
    EXPECT_EQ(VireoLib::PegaComponenteDoMain(&main.window, u"stbMain"_s), main.status);
    EXPECT_EQ(VireoLib::PegaComponenteDoMain(main.view, u"wbrMain"_s), nullptr);
    EXPECT_EQ(VireoLib::PegaComponenteDoMain(nullptr, u"stbMain"_s), nullptr);

    // A window of its own (a tool window) does not reach the main window.
    QWidget tool;
    EXPECT_EQ(VireoLib::PegaComponenteDoMain(&tool, u"stbMain"_s), nullptr);
}

TEST(PegaComponenteDoMain, LoginIsWhatFollowsTheFirstColon)
{
    EXPECT_EQ(VireoLib::LoginDoPainel(u" Usuário conectado: ADMIN"_s), u"ADMIN"_s);
    // Only the first colon separates, so a later one stays part of the login.
    EXPECT_EQ(VireoLib::LoginDoPainel(u" Usuário conectado: A:B"_s), u"A:B"_s);
    EXPECT_EQ(VireoLib::LoginDoPainel(u" Usuário conectado: "_s), QString());
    EXPECT_EQ(VireoLib::LoginDoPainel(u"sem usuário"_s), QString());
}

using PegaUsuarioLogadoTest = RegisterDatabase;

TEST_F(PegaUsuarioLogadoTest, ReadsTheUserOfTheStatusBar)
{
    // Level 2 differs from the 1 given when there is no row, so the check proves the row was read.
    insert(u"USUARIOS"_s, {{u"ID_USUARIO"_s, u"MARIA"_s},
                           {u"TX_NOME"_s, u"Maria da Silva"_s},
                           {u"TX_EMAIL"_s, u"maria@prefeitura.gov.br"_s},
                           {u"CS_ACESSO"_s, 2}});
    MainWindow main(u" Usuário conectado: MARIA"_s);
    TRegUser user;
    ASSERT_TRUE(VireoLib::PegaUsuarioLogado(main.viewQuery, user));
    EXPECT_EQ(user.IdUsuario, u"MARIA"_s);
    EXPECT_EQ(user.TxNome, u"Maria da Silva"_s);
    EXPECT_EQ(user.TxEmail, u"maria@prefeitura.gov.br"_s);
    EXPECT_EQ(user.CsAcesso, 2);
}

TEST_F(PegaUsuarioLogadoTest, AUserWithoutRowCountsAsLevelOne)
{
    // The apostrophe would end an SQL text literal early if it were neither doubled nor bound.
    MainWindow main(u" Usuário conectado: O'NEIL"_s);
    TRegUser user;
    // Filled beforehand to show that a missing row clears the old text.
    user.TxNome = u"antes"_s;
    ASSERT_TRUE(VireoLib::PegaUsuarioLogado(main.view, user));
    EXPECT_EQ(user.IdUsuario, u"O'NEIL"_s);
    EXPECT_TRUE(user.TxNome.isEmpty());
    EXPECT_TRUE(user.TxEmail.isEmpty());
    EXPECT_EQ(user.CsAcesso, 1);
}

TEST_F(PegaUsuarioLogadoTest, WithoutTheStatusBarTheRecordStaysAsItWas)
{
    QWidget alone;
    TRegUser user;
    user.IdUsuario = u"ANTES"_s;
    user.CsAcesso = 3;
    EXPECT_FALSE(VireoLib::PegaUsuarioLogado(&alone, user));
    EXPECT_EQ(user.IdUsuario, u"ANTES"_s);
    EXPECT_EQ(user.CsAcesso, 3);
}
