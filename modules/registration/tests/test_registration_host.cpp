#include "HostFixture.h"

#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxQuery.h"
#include "kvx/MessageRecorder.h"
#include "vireo/host/TfrmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QTabWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

// The host opens "Cadastramento" from the package file beside the program.
TEST(RegistrationInTheHost, CadastramentoOpensTheRegistrationView)
{
    ProgramFolder folder;
    folder.linkPackages({u"WorksReg50"_s}, QStringLiteral(WORKSREG_MODULE_DIR));
    const QString database = folder.createDatabase();
    configureCityHall(database);
    kvx::MessageRecorder messages;
    DialogScript script;
    script.login(u"admin"_s, u"segredo"_s);
    auto main = std::make_unique<TfrmMain>();
    main->setOnTerminate([] {});
    main->FormActivate();
    ASSERT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();

    main->show();
    main->action(u"actCadastro"_s)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(main->PageControl->count(), 3) << messages.summary().toStdString();
    EXPECT_EQ(main->PageControl->tabText(2), u"Cadastramento de Obras"_s);
    auto *view = main->PageControl->widget(2)->findChild<kvx::KvxDBViewForm *>();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), "TfrmCadastro");
    EXPECT_TRUE(view->kvxMasterQuery->isActive());
    EXPECT_EQ(view->kvxMasterQuery->KVXAccessLevel(), kvx::qtalFullAccess);
    // The host's browser is on the view's preview page while the view is open.
    auto *browser = main->findChild<QWebEngineView *>(u"wbrMain"_s);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(view->isAncestorOf(browser));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();

    view->actClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->PageControl->count(), 2);
    EXPECT_EQ(browser->parentWidget()->objectName(), main->findChild<QWidget *>(u"lblMain"_s)->parentWidget()->objectName());
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
