/*
 * Runs the main window in the test process with the registration package loaded from a temporary
 * program folder, and issues permits and certificates through the view's own actions. Each test
 * prepares the folder and the database first, queues the login, builds the window, activates it
 * and opens the view with actCadastro. From there the database, the files in the folder and the
 * recorded messages are what the checks look at. Dialogs are answered by handlers queued in
 * advance, and the browser's work is waited for with a time limit. At the end the view is closed
 * before the window is destroyed.
 */
#include "HostFixture.h"
#include "../view/TfrmCadastro.h"

#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTreeView>
#include <QTabWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

// The browser's first page starts a WebEngine process of its own: on a machine busy with
// other work that alone has taken over 20 s.
constexpr int kEsperaDoNavegador = 90000;

// The host opens "Cadastramento" from the package file beside the program.
TEST(RegistrationInTheHost, CadastramentoOpensTheRegistrationView)
{
    ProgramFolder folder;
    folder.linkPackages({u"WorksReg50"_s}, QString::fromUtf8(WORKSREG_MODULE_DIR));
    const QString database = folder.createDatabase();
    configureCityHall(database);
    kvx::MessageRecorder messages;
    DialogScript script;
    // The login is queued before FormActivate, because the access level is expected to be set as
    // soon as that call returns.
    script.login(u"admin"_s, u"segredo"_s);
    auto main = std::make_unique<TfrmMain>();
    // With an empty handler, a request to terminate does nothing to the test process.
    main->setOnTerminate([] {});
    main->FormActivate();
    ASSERT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();

    main->show();
    main->action(u"actCadastro"_s)->trigger();
    QCoreApplication::processEvents();
    // Two pages are there before the view opens, so it gets index 2, and closing it must bring the
    // count back to 2.
    ASSERT_EQ(main->PageControl->count(), 3) << messages.summary().toStdString();
    EXPECT_EQ(main->PageControl->tabText(2), u"Cadastramento de Obras"_s);
    // The view is looked up by its base class, and the class name in its meta object then tells
    // which form the package delivered.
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

    // The list has the keyboard from the start: Enter opens the form, and back on the list
    // it has it again.
    main->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active. Setting it here
    // does not depend on how the window manager treats activateWindow.
    QApplication::setActiveWindow(main.get());
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(view->kvxDBGrid->view()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // Enter also moves on as Tab does, in the form by then
    EXPECT_EQ(view->PageControl->activePage(), view->findChild<QWidget *>(u"tshForm"_s));
    view->findChild<QAction *>(u"actAlternaFormGrid"_s)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->PageControl->activePage(), view->tbsGrid);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(view->kvxDBGrid->view()));

    view->actClose->trigger();
    // Objects given to deleteLater stay until a deferred delete event is handled, and a plain
    // processEvents does not handle it here. Sending those events by hand removes the closed view
    // before the pages are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->PageControl->count(), 2);
    // lblMain marks the browser's place in the host: once the view is gone, both must have the
    // same parent again.
    EXPECT_EQ(browser->parentWidget()->objectName(), main->findChild<QWidget *>(u"lblMain"_s)->parentWidget()->objectName());
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A permit issued from the list: the sample template beside the program is filled, shown on the
// preview page, saved as a PDF with real text, and the browser goes back when the view closes.
TEST(RegistrationInTheHost, APermitIsIssuedShownAndSavedAsPdf)
{
    ProgramFolder folder;
    folder.linkPackages({u"WorksReg50"_s}, QString::fromUtf8(WORKSREG_MODULE_DIR));
    const QString database = folder.createDatabase();
    configureCityHall(database);
    int obraComDois = 0;
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    withDatabase(database, [&](vireo::db::Database &db) {
        db.executeCommitted(u"UPDATE PREFEITURA SET NM_PREFEITURA = 'PREFEITURA MUNICIPAL DE SÃO JOSÉ', NM_ENDERECO = 'PRAÇA DA MATRIZ', "
                            u"NU_ENDERECO = '1', COMPL_ENDERECO = '', NM_BAIRRO = 'CENTRO', NU_CEP = '88100000', NM_CIDADE = 'SÃO JOSÉ', CS_UF = 'SC', "
                            u"ID_DEPARTAMENTO = 'SECRETARIA DE OBRAS'"_s);
        db.executeCommitted(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL, NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, NU_CEP, CS_UF) "
                            u"VALUES ('12345678909', '3', 'JOSÉ DA CONCEIÇÃO', 'RUA DAS ACÁCIAS', '120', 'CASA 2', '88101000', 'SC')"_s);
        // The two works are inserted in one transaction, and RETURNING hands back the ID_OBRA of
        // each. The commit has to come before the rows of VINCULO and HABITESE below, which refer
        // to these works from outside this transaction.
        vireo::db::Transaction t = db.startTransaction();
        const int obra = t.scalar(u"INSERT INTO OBRA (NM_OBRA, ID_ALVARA, DT_ALVARA, VL_AREA_CONSTR, VL_AREA_EXISTENTE, CS_TIP_OCUP_CONSTR, "
                                   u"NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, NU_CEP, TX_OBS, DT_ATUALIZACAO) "
                                   u"VALUES ('RESIDÊNCIA', '123/2007', ?, 80, 45.5, '0', 'AVENIDA BRASIL', '1500', '', '88102000', "
                                   u"'Muro frontal com 1,80 m.\nCalçada conforme o padrão municipal.', ?) RETURNING ID_OBRA"_s,
                                   {QDateTime(QDate(2007, 3, 5), QTime(0, 0)), hoje}).toInt();
        obraComDois = t.scalar(u"INSERT INTO OBRA (NM_OBRA, VL_AREA_CONSTR, DT_ATUALIZACAO) "
                                u"VALUES ('GALPÃO', 80, ?) RETURNING ID_OBRA"_s, {hoje}).toInt();
        t.commit();
        for (int o : {obra, obraComDois})
            db.executeCommitted(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM) "
                                u"VALUES ('12345678909', ?, '3', '51')"_s, {o});
        // Two certificates of 40 each make up the 80 of this work's area, so the list has two rows
        // for it and a choice is needed when printing.
        for (const QString &n : {u"7/2007"_s, u"8/2007"_s})
            db.executeCommitted(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, ?, 40, 'P')"_s,
                                {obraComDois, n});
    });
    // The samples must lie in the folder before the window is activated, since the settings file
    // is expected to name the permit's sample right after that.
    for (const QString &amostra : {u"Alvara_Padrao.htm"_s, u"Habitese_Padrao.htm"_s})
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(WORKSREG_MODULE_DIR "/") + amostra, folder.file(amostra)));

    kvx::MessageRecorder messages;
    DialogScript script;
    script.login(u"admin"_s, u"segredo"_s);
    auto main = std::make_unique<TfrmMain>();
    main->setOnTerminate([] {});
    main->FormActivate();
    ASSERT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();
    EXPECT_EQ(vireo::os::IniFile(folder.file(u"Vireo.INI"_s)).readString(u"TEMPLATE_ALVARA"_s, u"PATH"_s),
              folder.file(u"Alvara_Padrao.htm"_s))
        << "the sample beside the program is the permit's template";
    main->show();
    main->action(u"actCadastro"_s)->trigger();
    QCoreApplication::processEvents();
    // findChild gives the base class or null. A null pointer stays null through the cast, so the
    // check on the next line covers both.
    auto *view = static_cast<TfrmCadastro *>(main->PageControl->widget(2)->findChild<kvx::KvxDBViewForm *>());
    ASSERT_NE(view, nullptr);
    auto *browser = main->findChild<QWebEngineView *>(u"wbrMain"_s);
    // The document is issued for the current row, so the row is chosen first.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"NM_OBRA"_s, {vireo::db::Value(u"RESIDÊNCIA"_s)}));
    // The enabled state of the actions is brought up to date by this call. It comes before a
    // trigger because a disabled QAction ignores trigger().
    view->actlMainUpdate();
    QAction *alvara = view->actlMain->action(u"actEmiteAlvara"_s);
    ASSERT_TRUE(alvara->isEnabled());
    alvara->trigger();
    // The page is loaded asynchronously, so trigger() returns before the preview is up. qWaitFor
    // keeps handling events until the page changes or the time runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PageControl->activePage() == view->tbsMain; }, kEsperaDoNavegador))
        << messages.summary().toStdString();
    EXPECT_EQ(view->pnlTitle->text(), u"Visualização do Alvará"_s);
    // The host's browser has its context menu switched off while it shows a document. The end of
    // the test checks that this is undone.
    EXPECT_EQ(browser->contextMenuPolicy(), Qt::NoContextMenu);
    // The filled document is a file of its own beside the template, named after it with .Copy.htm
    // added.
    QFile copia(folder.file(u"Alvara_Padrao.htm.Copy.htm"_s));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(copia.readAll());
    EXPECT_TRUE(html.contains(u"JOSÉ DA CONCEIÇÃO"_s));
    // The stored digits 12345678909 must come out with their punctuation, as 123.456.789-09.
    EXPECT_TRUE(html.contains(u"123.456.789-09"_s));

    // "Salvar PDF": vector text, read back.
    const QString pdf = folder.file(u"alvara.pdf"_s);
    QString proposto;
    // The hook answers in place of the file dialog. Its request carries the proposed folder and
    // file name in one path, kept here for the checks below. It refers to local variables, so it
    // is taken out again once the PDF is done.
    vireo::domain::VireoLib::setSaveFileHook([&](const auto &pedido) {
        proposto = pedido.directory;
        return std::optional<QString>(pdf);
    });
    view->actlMainUpdate();
    ASSERT_TRUE(view->actlMain->action(u"actSalvaPdf"_s)->isEnabled());
    view->actlMain->action(u"actSalvaPdf"_s)->trigger();
    // A second update is needed to see the print under way: the enabled states still date from
    // before the trigger.
    view->actlMainUpdate();
    EXPECT_FALSE(view->actlMain->action(u"actImprimir"_s)->isEnabled()) << "until the PDF is written";
    // The PDF is complete only when Imprimindo turns false, so the file is not read before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->Imprimindo(); }, kEsperaDoNavegador));
    vireo::domain::VireoLib::setSaveFileHook({});
    // The dialog proposes the document with its number, in a folder the clerk can write to.
    EXPECT_EQ(QFileInfo(proposto).fileName(), u"Alvara 123-2007.pdf"_s);
    EXPECT_TRUE(QFileInfo(QFileInfo(proposto).absolutePath()).isWritable()) << proposto.toStdString();
    QProcess texto;
    // pdftotext has to be installed. The final "-" sends the text to standard output, and the
    // UTF-8 option keeps the accents comparable.
    texto.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    ASSERT_TRUE(texto.waitForFinished(20000));
    const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(lido.contains(u"JOSÉ DA CONCEIÇÃO"_s)) << lido.toStdString();
    EXPECT_TRUE(lido.contains(u"123/2007"_s)) << lido.toStdString();
    // DT_ALVARA was stored as 2007-03-05: the day is written with two digits and the month by its
    // Portuguese name.
    EXPECT_TRUE(lido.contains(u"05 de março de 2007"_s)) << lido.toStdString();
    EXPECT_TRUE(lido.contains(u"ALVARÁ DE CONSTRUÇÃO"_s)) << lido.toStdString();
    // The README's picture of a filled permit.
    if (const QString dir = qEnvironmentVariable("VIREO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // Runs only when the variable names a folder. With -singlefile the picture is permit.png,
        // with no page number in its name.
        QProcess imagem;
        imagem.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"70"_s, u"-singlefile"_s, pdf, dir + u"/permit"_s});
        EXPECT_TRUE(imagem.waitForFinished(20000) && imagem.exitCode() == 0);
    }

    // A PDF that cannot be written says so, and why; nothing claims it was printed.
    const QString pasta = folder.file(u"pasta.pdf"_s);
    // A folder that already has the chosen name cannot be opened as a file, whatever rights the
    // user running the tests has.
    ASSERT_TRUE(QDir().mkdir(pasta));
    vireo::domain::VireoLib::setSaveFileHook([&](const auto &) { return std::optional<QString>(pasta); });
    messages.clear();
    view->actlMainUpdate();
    view->actlMain->action(u"actSalvaPdf"_s)->trigger();
    // A failed save must also end the printing state, or the view would stay busy and this wait
    // would time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->Imprimindo(); }, kEsperaDoNavegador));
    vireo::domain::VireoLib::setSaveFileHook({});
    EXPECT_EQ(messages.texts(), QStringList{u"Não foi possível gravar o PDF %1: é uma pasta, não um arquivo."_s.arg(
                                    QDir::toNativeSeparators(pasta))});
    // The expected message is removed, so that the check near the end of the test finds only
    // messages nobody expected.
    messages.clear();

    // Leaving the preview goes back to the list.
    view->actlMain->action(u"actFechaPreview"_s)->trigger();
    EXPECT_EQ(view->PageControl->activePage(), view->tbsGrid);
    EXPECT_TRUE(view->isAncestorOf(browser)) << "the view keeps the browser while it is open";

    // A work with two certificates, from the form page: the user chooses which.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"NM_OBRA"_s, {vireo::db::Value(u"GALPÃO"_s)}));
    // From here the document is issued from the form page. Closing the preview must then lead back
    // to the form, not to the list as before.
    view->actlMain->action(u"actDadosObra"_s)->trigger();
    QStringList seen;
    // The handler is queued before the trigger and runs while the dialog is open inside it, so the
    // list is filled by the time trigger() returns.
    script.then([&](QWidget *w) {
        seen << w->objectName();
        QStringList botoes;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            botoes << b->text();
        // findChildren gives the buttons in the order of the object tree, which need not be that
        // on the screen. Sorting makes the comparison independent of it.
        botoes.sort();
        seen << w->windowTitle() << botoes.join(u'|');
        // Accepting without touching the list takes whatever certificate the dialog has selected
        // by itself.
        static_cast<QDialog *>(w)->accept();
    });
    view->actlMainUpdate();
    view->actlMain->action(u"actEmiteHabitese"_s)->trigger();
    EXPECT_EQ(seen, (QStringList{u"frmHabitese"_s, u"Selecione o Habite-se a imprimir"_s, u"Cancela|Ok"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PageControl->activePage() == view->tbsMain; }, kEsperaDoNavegador))
        << messages.summary().toStdString();
    EXPECT_EQ(view->pnlTitle->text(), u"Visualização do Habite-se"_s);
    view->actlMain->action(u"actFechaPreview"_s)->trigger();
    EXPECT_EQ(view->PageControl->activePage(), view->tshForm);

    // The work's certificates replaced by one other (here by another workstation) while the form
    // shows it: its only certificate is printed, not the one the list row named.
    withDatabase(database, [&](vireo::db::Database &db) {
        // The form was opened while 7/2007 and 8/2007 existed, and nothing is reloaded by hand
        // after this change. No dialog handler is queued either, as one certificate leaves nothing
        // to choose.
        db.executeCommitted(u"DELETE FROM HABITESE WHERE ID_OBRA = ?"_s, {obraComDois});
        db.executeCommitted(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, '9/2007', 80, 'T')"_s,
                            {obraComDois});
    });
    view->actlMainUpdate();
    view->actlMain->action(u"actEmiteHabitese"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PageControl->activePage() == view->tbsMain; }, kEsperaDoNavegador))
        << messages.summary().toStdString();
    QFile habitese(folder.file(u"Habitese_Padrao.htm.Copy.htm"_s));
    ASSERT_TRUE(habitese.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(habitese.readAll()).contains(u"9/2007"_s));
    // The same QFile object is opened again after later prints, and open() fails on a file that is
    // still open.
    habitese.close();
    view->actlMain->action(u"actFechaPreview"_s)->trigger();

    // From the list, the row's certificate deleted elsewhere since the list was read: the work's
    // certificates are offered to choose from instead of an empty document.
    withDatabase(database, [&](vireo::db::Database &db) {
        // With 9/2007 from the step above, the work now has three certificates.
        for (const QString &n : {u"10/2007"_s, u"11/2007"_s})
            db.executeCommitted(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, ?, 40, 'P')"_s,
                                {obraComDois, n});
    });
    view->actlMain->action(u"actAlternaFormGrid"_s)->trigger();
    ASSERT_EQ(view->PageControl->activePage(), view->tbsGrid);
    // The row for 10/2007 was added after the form was opened, so it is found only if the list has
    // been read again since then.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_HABITESE"_s, {vireo::db::Value(u"10/2007"_s)}));
    // The deletion comes after locate, so the current row keeps naming a certificate that the
    // database no longer has.
    withDatabase(database, [](vireo::db::Database &db) {
        db.executeCommitted(u"DELETE FROM HABITESE WHERE ID_HABITESE = '10/2007'"_s);
    });
    QString escolhido;
    script.then([&](QWidget *w) {
        escolhido = w->objectName();
        static_cast<QDialog *>(w)->accept();
    });
    view->actlMainUpdate();
    view->actlMain->action(u"actEmiteHabitese"_s)->trigger();
    EXPECT_EQ(escolhido, u"frmHabitese"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PageControl->activePage() == view->tbsMain; }, kEsperaDoNavegador))
        << messages.summary().toStdString();
    ASSERT_TRUE(habitese.open(QIODevice::ReadOnly));
    const QString outro = QString::fromUtf8(habitese.readAll());
    // Either remaining certificate may be the one selected in the dialog, so both numbers are
    // accepted. 10/2007 is gone and could not fill the document.
    EXPECT_TRUE(outro.contains(u"9/2007"_s) || outro.contains(u"11/2007"_s));
    habitese.close();
    view->actlMain->action(u"actFechaPreview"_s)->trigger();
    // A row whose certificate is there prints it, nothing asked.
    view->actlMain->action(u"actRenovar"_s)->trigger();
    // After the refresh the work still has 9/2007 and 11/2007. The chosen row alone must decide
    // which is printed, although there are two.
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_HABITESE"_s, {vireo::db::Value(u"11/2007"_s)}));
    escolhido.clear();
    view->actlMainUpdate();
    view->actlMain->action(u"actEmiteHabitese"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PageControl->activePage() == view->tbsMain; }, kEsperaDoNavegador))
        << messages.summary().toStdString();
    EXPECT_TRUE(escolhido.isEmpty());
    ASSERT_TRUE(habitese.open(QIODevice::ReadOnly));
    // The copy is overwritten by each print, so this number shows that the last one used the
    // current row.
    EXPECT_TRUE(QString::fromUtf8(habitese.readAll()).contains(u"11/2007"_s));
    view->actlMain->action(u"actFechaPreview"_s)->trigger();

    // Covers everything since the failed PDF: none of the later prints may have reported anything.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    view->actClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Here the parent itself is compared, not only its name, and the context menu must be back at
    // Qt's default.
    EXPECT_EQ(browser->parentWidget(), main->findChild<QWidget *>(u"lblMain"_s)->parentWidget());
    EXPECT_EQ(browser->contextMenuPolicy(), Qt::DefaultContextMenu);
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What stops a document before anything is filled, each with its message.
TEST(RegistrationInTheHost, DocumentsThatCannotBeIssuedSayWhy)
{
    ProgramFolder folder;
    folder.linkPackages({u"WorksReg50"_s}, QString::fromUtf8(WORKSREG_MODULE_DIR));
    const QString database = folder.createDatabase();
    configureCityHall(database);
    withDatabase(database, [&](vireo::db::Database &db) {
        db.executeCommitted(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL) VALUES ('12345678909', '3', 'ANA')"_s);
        vireo::db::Transaction t = db.startTransaction();
        // ID_ALVARA is left out and no HABITESE row is added, so the work starts with neither
        // number.
        const int obra = t.scalar(u"INSERT INTO OBRA (NM_OBRA, VL_AREA_CONSTR, DT_ATUALIZACAO) VALUES ('SEM ALVARÁ', 80, ?) "
                                  u"RETURNING ID_OBRA"_s,
                                  {QDateTime(QDate::currentDate(), QTime(0, 0))})
                             .toInt();
        t.commit();
        db.executeCommitted(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM) "
                            u"VALUES ('12345678909', ?, '3', '51')"_s, {obra});
    });
    kvx::MessageRecorder messages;
    DialogScript script;
    script.login(u"admin"_s, u"segredo"_s);
    auto main = std::make_unique<TfrmMain>();
    main->setOnTerminate([] {});
    main->FormActivate();
    main->show();
    main->action(u"actCadastro"_s)->trigger();
    QCoreApplication::processEvents();
    auto *view = static_cast<TfrmCadastro *>(main->PageControl->widget(2)->findChild<kvx::KvxDBViewForm *>());
    ASSERT_NE(view, nullptr);
    // Issues a document that is expected to be refused and returns the messages it gave. Earlier
    // messages are cleared first, so the result belongs to this attempt alone. The action must be
    // enabled, since otherwise the trigger would do nothing and no reason would be given. The
    // preview is checked right after the trigger, without waiting.
    const auto emite = [&](const char *acao) {
        messages.clear();
        view->actlMainUpdate();
        QAction *a = view->actlMain->action(QString::fromLatin1(acao));
        EXPECT_TRUE(a->isEnabled()) << acao;
        a->trigger();
        EXPECT_NE(view->PageControl->activePage(), view->tbsMain) << acao;
        return messages.texts();
    };
    // A work without a permit or a certificate in its row: the list offers neither document.
    view->actlMainUpdate();
    EXPECT_FALSE(view->actlMain->action(u"actEmiteAlvara"_s)->isEnabled());
    EXPECT_FALSE(view->actlMain->action(u"actEmiteHabitese"_s)->isEnabled());

    withDatabase(database, [](vireo::db::Database &db) {
        // The statement has no condition, which is enough here as the table holds a single work.
        db.executeCommitted(u"UPDATE OBRA SET ID_ALVARA = '9/2026'"_s);
    });
    // The open list still has the row without a permit. Reading it again brings in 9/2026, and
    // with that the permit action becomes available.
    view->actlMain->action(u"actRenovar"_s)->trigger();
    const vireo::os::IniFile ini(folder.file(u"Vireo.INI"_s));
    // The path is changed while the view is open, so the messages below depend on the setting
    // being read at the time of issue.
    ini.writeString(u"TEMPLATE_ALVARA"_s, u"PATH"_s, QString());
    EXPECT_EQ(emite("actEmiteAlvara"),
              QStringList{u"Não foi informado caminho/nome do arquivo de gabarito de impressão do Alvará.\r"
                          u"Verifique as configurações do Sistema."_s});
    // falta.htm is never created: the path is filled in this time, and it is the file that is
    // absent.
    ini.writeString(u"TEMPLATE_ALVARA"_s, u"PATH"_s, folder.file(u"falta.htm"_s));
    EXPECT_EQ(emite("actEmiteAlvara"), QStringList{u"Arquivo "_s + folder.file(u"falta.htm"_s) + u" não encontrado."_s});

    view->actClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
