// The program as a new user first meets it: the sample register, a login and the
// registration list, with the real WorksReg50 package loaded from the program folder.
#include "HostFixture.h"

#include "kvx/MessageRecorder.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/host/TStatusBar.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/ui/DataGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QAbstractItemModel>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;

// The README's second picture: written to the file VIREO_SCREENSHOT names, when set.
TEST(SampleRegister, AfterTheFirstLoginTheRegistrationListShowsWorks)
{
    ProgramFolder folder;
    const QString databasePath = folder.createDatabase();
    // The list opens on this month: the works the sample updated in it (none, some days).
    int worksOfTheMonth = 0;
    withDatabase(databasePath, [&](db::Database &db) {
        domain::RegistroExemplo::grava(db, domain::RegistroExemplo::ObrasPadrao, u"ADMIN"_s);
        const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        worksOfTheMonth = db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE DT_ATUALIZACAO >= ? AND DT_ATUALIZACAO < ?"_s,
                                    {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0))})
                              .toInt();
    });
    ASSERT_TRUE(QFile::link(QString::fromUtf8(WORKSREG_PLUGIN_FILE), folder.file(u"WorksReg50.so"_s)));

    kvx::MessageRecorder messages;
    auto main = std::make_unique<TfrmMain>();
    main->setOnTerminate([] {});
    {
        DialogScript script;
        script.login(u"admin"_s, u"segredo"_s);
        main->FormActivate();
        ASSERT_EQ(script.unexpected(), 0);
    }
    ASSERT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();
    ASSERT_TRUE(main->cityHallConfigured()) << "the sample brings its city hall";
    EXPECT_EQ(main->stbMain->panelText(2),
              u" Tabela CEP atualizada em: "_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s))
        << "and the date of its postal table";

    main->action(u"actCadastro"_s)->trigger();
    ASSERT_EQ(main->PageControl->tabText(main->PageControl->currentIndex()), u"Cadastramento de Obras"_s)
        << messages.summary().toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();

    main->setWindowState(Qt::WindowNoState);
    main->resize(1366, 768);
    main->show();
    QCoreApplication::processEvents();
    const QImage shot = main->grab().toImage();
    ASSERT_EQ(shot.size(), main->size());
    // The list of the month's works, on the page that shows.
    int rows = 0;
    for (ui::DataGrid *grid : main->PageControl->currentWidget()->findChildren<ui::DataGrid *>()) {
        if (grid->isVisible())
            rows += grid->view()->model()->rowCount();
    }
    EXPECT_GE(rows, worksOfTheMonth) << "every work of the month is listed";
    EXPECT_EQ(rows > 0, worksOfTheMonth > 0);
    const QString target = qEnvironmentVariable("VIREO_SCREENSHOT");
    if (!target.isEmpty()) {
        EXPECT_TRUE(shot.save(target, "PNG"));
    }

    main->CloseAllViews();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
