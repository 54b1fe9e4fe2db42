// The export view as the host opens it: the real module file loaded by its package name into
// a page of the main window, on Qt's offscreen platform, its messages answered by a recorder.
#include "HostFixture.h"

#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxModuleInterface.h"
#include "kvx/KvxViewForm.h"
#include "kvx/MessageRecorder.h"
#include "kvx/KvxdxDBGrid.h"
#include "vireo/db/Abort.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/ActionList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

const QString kPagina = u"Geração de arquivo para Exportação"_s;

// The folder is expected with its closing separator, because the text adds nothing after it.
QString sucesso(const QString &arquivo, const QString &diretorio)
{
    return u"Arquivo ("_s + arquivo + u") com as Obras foi gerado com sucesso em "_s + diretorio;
}

const QString kPergunta = u"ATENÇÃO:\r\rNeste momento, é possível enviar o \rarquivo de Obras para o KELM.\r\r"
                          u"Confirma o envio do arquivo?"_s;

// Each test gets its own database, program folder and main window with the export view already
// open. A test picks a month with escolhe(), queues the answers in messages, starts a run with
// exporta(), and then looks at the messages, the files and the marks in the database.
class ExportView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        databasePath = folder.createDatabase();
        configureCityHall(databasePath);
        // The register is filled before the main window exists, so the view finds the works when
        // it opens.
        withDatabase(databasePath, [this](db::Database &d) { registro(d); });
        // The program folder as installed: the module beside the libraries it needs.
        const QFileInfo modulo(QString::fromUtf8(WORKS_EXPORT_MODULE));
        // The links put the module and its neighbouring libraries into the temporary program
        // folder without copying them. A link that cannot be made ends SetUp, as the view could
        // not be opened afterwards.
        for (const QFileInfo &f : QDir(modulo.absolutePath()).entryInfoList({u"*.so"_s}, QDir::Files))
            ASSERT_TRUE(QFile::link(f.absoluteFilePath(), folder.file(f.fileName()))) << f.fileName().toStdString();
        main = std::make_unique<TfrmMain>();
        main->setConfigurationDialog([](TfrmMain &) { return int(kvx::mrCancel); });
        // The login is queued before FormActivate(), which has to find the answer waiting. Level 3
        // is then the sign that the session is open.
        script.login(u"admin"_s, u"segredo"_s);
        main->FormActivate();
        ASSERT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();
        main->resize(1100, 700);
        main->show();
        main->action(u"actWorksExport"_s)->trigger();
        QCoreApplication::processEvents();
        ASSERT_NE(view(), nullptr) << messages.summary().toStdString();
    }
    // GoogleTest calls this even when SetUp stopped at a failed assertion, hence the test for a
    // null main window. Deferred deletions wait for an event loop, so they are delivered by hand:
    // once to destroy the closed views while the window still exists, and once for what the window
    // itself leaves behind.
    void TearDown() override
    {
        // As the program ends: the views first, their data sets let go of the connection.
        if (main)
            main->CloseAllViews();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Works of March 2026 and one of 2019, the oldest update.
    void registro(db::Database &d)
    {
        const auto executa = [&](const QString &sql, const std::vector<db::Value> &p) { d.executeCommitted(sql, p); };
        executa(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL) VALUES (?, '3', 'Maria')"_s,
                {u"12345678901"_s});
        executa(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL) VALUES (?, '1', 'Obras Ltda')"_s,
                {u"11222333000181"_s});
        struct Obra
        {
            const char *nome;
            QVariant alvara;
            QDateTime quando;
            const char *dono;
            QVariant marca;
        };
        // The tests address these works by position through ids: 0 Casa, 1 Galpao, 2 Sobrado, 3
        // Sem alvara, 4 Antiga. Four are dated March 2026, but the one without a permit is not
        // listed, which leaves three. Galpao starts with the mark S, the others with none.
        const Obra obras[] = {
            {"Casa", u"1/2026"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0)), "12345678901", QVariant()},
            {"Galpao", u"2/2026"_s, QDateTime(QDate(2026, 3, 31), QTime(23, 30)), "11222333000181", u"S"_s},
            {"Sobrado", u"3/2026"_s, QDateTime(QDate(2026, 3, 15), QTime(8, 0)), "12345678901", QVariant()},
            {"Sem alvara", QVariant(), QDateTime(QDate(2026, 3, 12), QTime(8, 0)), "12345678901", QVariant()},
            {"Antiga", u"9/2019"_s, QDateTime(QDate(2019, 6, 1), QTime(8, 0)), "12345678901", QVariant()},
        };
        for (const Obra &o : obras) {
            db::Transaction t = d.startTransaction();
            const int id = t.scalar(u"INSERT INTO OBRA (NM_OBRA, ID_ALVARA, DT_ALVARA, DT_ATUALIZACAO, IN_TRANSMITIDO) "
                                    u"VALUES (?, ?, ?, ?, ?) RETURNING ID_OBRA"_s,
                                    {QString::fromLatin1(o.nome), o.alvara, o.quando, o.quando, o.marca})
                               .toInt();
            // The work is committed before its link is inserted, since the link goes through a
            // separate committed call and refers to the new id.
            t.commit();
            ids << id;
            executa(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, TP_QUALIFIC_KELM, DT_INICIO_PERIODO) VALUES (?, ?, '51', ?)"_s,
                    {QString::fromLatin1(o.dono), id, o.quando});
        }
        // Casa's certificate lies in March like its update. Sobrado's is dated 2 April, so that
        // work is listed in both March and April.
        executa(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, DT_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, 'H-1', ?, 1234.5, 'T')"_s,
                {ids[0], QDateTime(QDate(2026, 3, 20), QTime(0, 0))});
        executa(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, DT_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, 'H-2', ?, 40, 'P')"_s,
                {ids[2], QDateTime(QDate(2026, 4, 2), QTime(0, 0))});
    }

    // Finds the page by its caption, passing over the first two tabs, and gives null when no such
    // page is open. It searches anew on each call, so the tests can use it to see whether the view
    // has closed.
    kvx::KvxViewForm *view() const
    {
        for (int i = 2; i < main->PageControl->count(); ++i)
            if (main->PageControl->tabText(i) == kPagina)
                return main->PageControl->widget(i)->findChild<kvx::KvxViewForm *>(u"frmWorksExports"_s);
        return nullptr;
    }
    // Looks the widget up by object name in the view open at that moment. A missing view or widget
    // is recorded as a failure with the name, and null is returned.
    template <class T>
    T *child(const QString &name) const
    {
        T *w = view() ? view()->findChild<T *>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // What idle time does.
    void idle() const { child<ui::ActionList>(u"actlMain"_s)->update(); }
    // Months count from 1 and the combo box from 0, so March is index 2. The year should be one
    // the view offers: a combo box that is not editable ignores a text missing from its list.
    void escolhe(int mes, int ano)
    {
        child<QComboBox>(u"cboAno"_s)->setCurrentText(QString::number(ano));
        child<QComboBox>(u"cboMes"_s)->setCurrentIndex(mes - 1);
        idle();
    }
    // Closes the view as its close button does (a docked view's close ends in the silent
    // abort, closed or not).
    void fecha()
    {
        // The exception comes whether or not the view closed, so it proves nothing by itself. The
        // deferred deletion must be delivered before view() can report the page as gone.
        EXPECT_THROW(view()->CloseView(), db::Abort);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types the folder and presses "Exportar".
    void exporta(const QString &diretorio)
    {
        child<QLineEdit>(u"edtDiretorio"_s)->setText(diretorio);
        // The action's state is brought up to date after the folder is typed, because Qt ignores
        // trigger() on a disabled action. The trigger returns when the run is over, so answers
        // have to be queued before this helper is called.
        idle();
        QAction *exportar = child<QAction>(u"actExportar"_s);
        ASSERT_TRUE(exportar->isEnabled());
        exportar->trigger();
    }
    // Reads the mark from the database and not from the grid, so it shows what a run has stored. A
    // NULL mark comes back as an empty text.
    QString mark(int id)
    {
        QString m;
        withDatabase(databasePath, [&](db::Database &d) {
            m = d.scalar(u"SELECT IN_TRANSMITIDO FROM OBRA WHERE ID_OBRA = ?"_s, {id}).toString();
        });
        return m;
    }
    QStringList files(const QString &dir) const { return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // Counts CRLF pairs, so a last line without one would not be counted. -1 tells a file that
    // cannot be opened from an empty one.
    int lines(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\r\n")) : -1;
    }

    // Declared first and therefore destroyed last, after the window and the scripted answers that
    // are used with it.
    ProgramFolder folder;
    kvx::MessageRecorder messages;
    DialogScript script;
    std::unique_ptr<TfrmMain> main;
    QString databasePath;
    QList<int> ids;
    vireo::test::TempDir out;
};

} // namespace

TEST_F(ExportView, OpensOnTheMonthBeforeWithTheYearsOfTheRegister)
{
    // Going to the first of the month before stepping back keeps the day valid in every month. In
    // January the result is December of the previous year, which is why the year is compared too.
    const QDate inicial = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
    EXPECT_EQ(child<QComboBox>(u"cboMes"_s)->currentIndex(), inicial.month() - 1);
    EXPECT_EQ(child<QComboBox>(u"cboAno"_s)->currentText(), QString::number(inicial.year()));
    QComboBox *anos = child<QComboBox>(u"cboAno"_s);
    EXPECT_EQ(anos->itemText(0), QString::number(QDate::currentDate().year()));
    // The years run from the current one down to that of the oldest update, which the work
    // "Antiga" sets to 2019.
    EXPECT_EQ(anos->itemText(anos->count() - 1), u"2019"_s);
    EXPECT_EQ(child<QComboBox>(u"cboMes"_s)->itemText(2), u"Março"_s);

    // "Exportar" only with a folder; the progress bar only during a run.
    idle();
    EXPECT_FALSE(child<QAction>(u"actExportar"_s)->isEnabled());
    EXPECT_EQ(child<QAction>(u"actExportar"_s)->toolTip(), u"Gerar o arquivo de Exportação"_s);
    EXPECT_FALSE(child<QProgressBar>(u"pgbProgresso"_s)->isVisible());
    EXPECT_EQ(child<QLabel>(u"lblDiretorio"_s)->text(), u"Local de geração do arquivo:"_s);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
}

TEST_F(ExportView, TheGridShowsTheMonthsWorksAsTheClerkReadsThem)
{
    escolhe(3, 2026);
    // Casa, Galpao and Sobrado make the three. Galpao, updated on the 31st at 23:30, would be lost
    // if the period ended at the start of its last day.
    EXPECT_EQ(child<QLineEdit>(u"edtQuantidade"_s)->text(), u"3"_s) << "the last day's evening is in the month";
    auto *grid = child<kvx::KvxdxDBGrid>(u"grdObras"_s);
    // The cell checks below use positions in this list: 0 is the owner, 5 the certificate number,
    // 7 its area, 8 its type and 9 the mark.
    EXPECT_EQ(grid->visibleColumns(),
              (QStringList{u"IDENTIFICACAO_RESPONSAVEL"_s, u"NUMERO_ALVARA"_s, u"DATA_ALVARA"_s, u"DATA_INICIO_OBRA"_s,
                           u"DATA_ATUALIZACAO_OBRA"_s, u"NUMERO_HABITESE"_s, u"DATA_HABITESE"_s, u"AREA_HABITESE"_s,
                           u"TIPO_HABITESE"_s, u"TRANSMITIDO"_s}));
    const ui::GridSnapshot s = grid->snapshot();
    QStringList captions;
    for (const auto &c : s.columns)
        captions << c.caption;
    EXPECT_EQ(captions, (QStringList{u"Responsável"_s, u"Nº Alvará"_s, u"Dt Alvará"_s, u"Dt Inicio Obra"_s,
                                     u"Data Atualização"_s, u"Nº Habite-se"_s, u"Dt Habite-se"_s, u"Área Habite-se"_s,
                                     u"Tipo Habite-se"_s, u"Trasnmitido"_s}));
    // Every caption can be read whole, with the header's margins.
    QHeaderView *header = grid->view()->header();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString caption = header->model()->headerData(i, Qt::Horizontal).toString();
        // The section must hold the caption's width in the header's own font plus 8 pixels, so the
        // check follows whatever font the platform supplies.
        EXPECT_GE(header->sectionSize(i), header->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
    }
    ASSERT_EQ(s.dataRowCount(), 3);
    const QStringList casa = s.rows[0].texts;
    // The grid shows formatted values, not the stored ones: the 11 digits become 123.456.789-01,
    // the 14 digits of the second owner 11.222.333/0001-81, the area 1234.5 becomes 1.234,50, and
    // the codes T and S read TOTAL and SIM.
    EXPECT_EQ(casa[0], u"123.456.789-01"_s);
    EXPECT_EQ(casa[5], u"H-1"_s);
    EXPECT_EQ(casa[7], u"1.234,50"_s);
    EXPECT_EQ(casa[8], u"TOTAL"_s);
    EXPECT_EQ(s.rows[1].texts[0], u"11.222.333/0001-81"_s);
    EXPECT_EQ(s.rows[1].texts[9], u"SIM"_s);
    EXPECT_TRUE(s.hasFooter);
    EXPECT_FALSE(grid->options().editing || grid->options().inserting || grid->options().deleting);
    EXPECT_EQ(grid->groupPanelText(), u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);

    escolhe(4, 2026);
    // A new snapshot is needed after the month changes. Only Sobrado is left, brought in by its
    // certificate of 2 April, whose type P reads PARCIAL.
    const ui::GridSnapshot abril = grid->snapshot();
    ASSERT_EQ(abril.dataRowCount(), 1) << "March's work with April's certificate";
    EXPECT_EQ(abril.rows[0].texts[8], u"PARCIAL"_s);
}

TEST_F(ExportView, AWorkWithAnAddressFilledToEveryWidthIsListed)
{
    // Street, number and complement at their widths join to more than the view declares for
    // its address columns, which the grid does not show.
    withDatabase(databasePath, [this](db::Database &d) {
        // 55 + 10 + 10 characters already make 75 before anything is put between the parts. The
        // second update has no condition, so every owner gets a long address as well.
        d.executeCommitted(u"UPDATE OBRA SET NM_ENDERECO = ?, NU_ENDERECO = '1234567890', COMPL_ENDERECO = 'ABCDEFGHIJ' "
                           u"WHERE ID_OBRA = ?"_s,
                           {u"R"_s.repeated(55), ids[0]});
        d.executeCommitted(u"UPDATE RESPONSAVEL SET NM_ENDERECO = ?, NU_ENDERECO = '1234567890', COMPL_ENDERECO = 'ABCDEFGHIJ'"_s,
                           {u"R"_s.repeated(55)});
    });
    escolhe(3, 2026);
    EXPECT_EQ(child<QLineEdit>(u"edtQuantidade"_s)->text(), u"3"_s);
    EXPECT_EQ(child<kvx::KvxdxDBGrid>(u"grdObras"_s)->snapshot().dataRowCount(), 3);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
}

TEST_F(ExportView, RunsAsTheClerkDrivesThem)
{
    // A folder per case: runs within one second would write the same name.
    const auto pasta = [&](const char *nome) {
        const QString p = out.file(QString::fromLatin1(nome));
        QDir().mkpath(p);
        return p;
    };
    // One run: the month and folder typed, the answers queued, and what must come of it. An empty
    // respostas goes with a run refused before it writes a file.
    struct Caso
    {
        const char *nome;
        int mes;
        QString diretorio;
        QList<int> respostas;
        // Messages shown, with %1 standing for the file's name and %2 for the folder used.
        QStringList mensagens;
        int linhas; // of the file written, -1: none
    };
    // The cases share one register, so from the third on all the March works already carry the
    // mark S. The expected 7 lines show that marked works are written again. February has no works
    // and still gives a file of 2 lines.
    const Caso casos[] = {
        {"mes vazio", 2, pasta("vazio") + QDir::separator(), {kvx::mrOk, kvx::mrNo}, {u"%S"_s, kPergunta}, 2},
        {"Nao mantem S", 3, pasta("marco") + QDir::separator(), {kvx::mrOk, kvx::mrNo}, {u"%S"_s, kPergunta}, 7},
        {"pasta sem separador", 3, pasta("sem-separador"), {kvx::mrOk, kvx::mrNo}, {u"%S"_s, kPergunta}, 7},
        {"sem pasta", 3, u"   "_s, {}, {u"Deve-se informar o diretório para geração dos arquivos."_s}, -1},
        {"pasta relativa", 3, QDir::current().relativeFilePath(pasta("relativa")), {kvx::mrOk, kvx::mrNo},
         {u"%S"_s, kPergunta}, 7},
        {"pasta inexistente", 3, out.file(u"nao-existe"_s), {},
         {u"Diretório para geração dos arquivos não existe."_s}, -1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        escolhe(c.mes, 2026);
        messages.clear();
        for (int r : c.respostas)
            messages.answerNext(r);
        // Works out the folder the success message should name. A blank text or a missing folder
        // ends up empty, meaning that no file is expected; "sem-separador" becomes its full path
        // with a separator at the end.
        QString usado = c.diretorio.trimmed();
        if (!usado.isEmpty() && !usado.endsWith(QDir::separator()))
            usado += QDir::separator();
        // The test for an empty text is needed besides exists(), because QDir takes an empty path
        // as the current folder, which does exist.
        if (!QDir(usado).exists() || usado.isEmpty())
            usado.clear();
        else // the run names the folder by its full path
            usado = QDir::toNativeSeparators(QDir::cleanPath(QDir(usado).absolutePath())) + QDir::separator();
        const QStringList antes = usado.isEmpty() ? QStringList() : files(usado);
        exporta(c.diretorio);
        const QStringList novos = [&] {
            QStringList r = usado.isEmpty() ? QStringList() : files(usado);
            for (const QString &f : antes)
                r.removeAll(f);
            return r;
        }();
        // The test stops here when the count is wrong, as the lines below take novos[0] for the
        // file of this run.
        ASSERT_EQ(novos.size(), c.linhas < 0 ? 0 : 1) << messages.summary().toStdString();
        QStringList esperadas = c.mensagens;
        // In the table %S stands for the whole success message. It can only be filled in now,
        // because the file's name is not known before the run.
        if (!novos.isEmpty())
            esperadas.replaceInStrings(u"%S"_s, sucesso(novos[0], usado));
        EXPECT_EQ(messages.texts(), esperadas) << messages.summary().toStdString();
        EXPECT_FALSE(messages.unexpected()) << messages.summary().toStdString();
        if (!novos.isEmpty()) {
            EXPECT_EQ(lines(usado + novos[0]), c.linhas);
        }
        // The field is emptied after refused runs as well as finished ones, which is what disables
        // "Exportar" again at the next idle update.
        EXPECT_TRUE(child<QLineEdit>(u"edtDiretorio"_s)->text().isEmpty()) << "the next run asks again";
        EXPECT_FALSE(child<QProgressBar>(u"pgbProgresso"_s)->isVisible());
        EXPECT_EQ(child<QLabel>(u"lblDiretorio"_s)->text(), u"Local de geração do arquivo:"_s);
        idle();
        EXPECT_FALSE(child<QAction>(u"actExportar"_s)->isEnabled());
    }
    EXPECT_EQ(mark(ids[0]), u"S"_s);
    EXPECT_EQ(mark(ids[1]), u"S"_s);
    EXPECT_EQ(mark(ids[2]), u"S"_s);
    // Row 0 is Casa, which started without a mark, so SIM can only come from the runs above.
    EXPECT_TRUE(mark(ids[3]).isEmpty()) << "a work without a permit is never listed";
    // The grid shows the marks the run set.
    EXPECT_EQ(child<kvx::KvxdxDBGrid>(u"grdObras"_s)->snapshot().rows[0].texts[9], u"SIM"_s);
}

TEST_F(ExportView, AFailedRunLeavesNoFileAndMarksTheWorksWritten)
{
    escolhe(3, 2026);
    // Another workstation holds the third work while the run goes on.
    db::ConnectionParams p;
    p.serverName = databasePath;
    p.userName = u"SYSDBA"_s;
    // A second connection with an open, uncommitted update keeps Sobrado locked, so the run gets
    // through the first two works and fails on the third.
    db::Database outra = db::Database::attach(p);
    db::Transaction edicao = outra.startTransaction();
    edicao.execute(u"UPDATE OBRA SET NM_OBRA = 'Em edição' WHERE ID_OBRA = ?"_s, {ids[2]});
    exporta(out.path());
    // The edit is undone only after the run has failed. It has to end before the connection is
    // detached and the marks are read.
    edicao.rollback();
    outra.detach();
    EXPECT_EQ(messages.texts(),
              QStringList{u"Erro ao Marcar a obra como em exportação.\r\rA obra (%1) está em uso em outra estação (uma "
                          u"exportação em andamento ou uma alteração do cadastro). Aguarde o término e exporte novamente."_s
                              .arg(ids[2])});
    EXPECT_TRUE(files(out.path()).isEmpty());
    // N is the mark left on works written to a file that was not completed; Galpao goes from S to
    // N. Sobrado, which could not be marked, keeps its NULL.
    EXPECT_EQ(mark(ids[0]), u"N"_s);
    EXPECT_EQ(mark(ids[1]), u"N"_s);
    EXPECT_TRUE(mark(ids[2]).isEmpty());
}

TEST_F(ExportView, TheTransmitterTakesTheFileAndAPathItCannotTakeIsReported)
{
    QDir().mkpath(folder.file(u"VireoNet"_s));
    const QString program = folder.file(u"VireoNet/VireoNet.exe"_s);
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/argumentos.txt\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    escolhe(3, 2026);
    // The answers are used in order: OK for the success message, then Yes to sending the file.
    messages.answerNext(kvx::mrOk);
    messages.answerNext(kvx::mrYes);
    exporta(out.path());
    ASSERT_EQ(files(out.path()).size(), 1) << messages.summary().toStdString();
    QFile argumentos(folder.file(u"VireoNet/argumentos.txt"_s));
    ASSERT_TRUE(argumentos.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argumentos.readAll()), out.path() + u'/' + files(out.path())[0] + u'\n');
    argumentos.close();

    // The quote is in the folder's name, so the export itself succeeds and only the handover is
    // refused.
    const QString aspas = out.file(u"com \"aspas\""_s);
    ASSERT_TRUE(QDir().mkpath(aspas));
    messages.clear();
    messages.answerNext(kvx::mrOk);
    messages.answerNext(kvx::mrYes);
    exporta(aspas);
    ASSERT_EQ(files(aspas).size(), 1);
    const QString arquivo = aspas + u'/' + files(aspas)[0];
    // Position 2 is the message after the success text and the question. value() gives an empty
    // text when there are fewer messages, so the check fails without reading past the end.
    EXPECT_EQ(messages.texts().value(2),
              u"O caminho contém aspas e não pode ser passado ao programa de transmissão: "_s + arquivo);
    EXPECT_EQ(mark(ids[0]), u"S"_s) << "the file is complete whatever the transmitter does";
}

TEST_F(ExportView, WithoutATransmitterTheClerkIsToldTheFileWasNotSent)
{
    // No "VireoNet.exe" in its folder: the clerk is asked where it is, and cancels.
    QStringList perguntas;
    // The hook takes the place of the file dialog: it notes the title and returns no path, which
    // counts as cancelling.
    domain::VireoLib::setOpenFileHook([&](const domain::VireoLib::OpenFileRequest &pedido) {
        perguntas << pedido.title;
        return std::optional<QString>();
    });
    // The hook refers to the local perguntas, so it must be gone before that list is. The guard,
    // declared later, runs first, also when an assertion leaves the test early.
    const auto semGancho = qScopeGuard([] { domain::VireoLib::setOpenFileHook({}); });
    escolhe(3, 2026);
    messages.answerNext(kvx::mrOk);
    messages.answerNext(kvx::mrYes);
    exporta(out.path());
    ASSERT_EQ(files(out.path()).size(), 1) << messages.summary().toStdString();
    EXPECT_EQ(perguntas, QStringList{u"Informe o caminho para o VireoNet.exe"_s});
    const QString nome = files(out.path())[0];
    EXPECT_EQ(messages.texts().value(2),
              u"O programa de transmissão não foi encontrado ("_s +
                  QDir::toNativeSeparators(folder.file(u"VireoNet/VireoNet.exe"_s)) + u").\r\rO arquivo "_s + nome +
                  u" não foi enviado e permanece na pasta "_s + QDir::toNativeSeparators(out.path()) + u'.')
        << messages.summary().toStdString();
    EXPECT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(mark(ids[0]), u"S"_s) << "the file is complete whatever the transmitter does";
}

// The picture of the view that the README shows: written as export-view.png into the folder
// VIREO_SCREENSHOT_DIR names, when set.
TEST_F(ExportView, PictureWithAMonthListed)
{
    // June 2019 lists only "Antiga", which gives a picture to compare with that of March 2026.
    escolhe(6, 2019);
    const QImage outroMes = view()->grab().toImage();
    escolhe(3, 2026);
    // The folder need not exist, because the test never starts a run.
    child<QLineEdit>(u"edtDiretorio"_s)->setText(u"/home/prefeitura/exportacao/"_s);
    idle();
    const QImage shot = view()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_NE(shot, outroMes) << "the month's rows are in the picture";
    // The picture is saved only when the variable is set; from then on a failed save fails the
    // test.
    if (const QString target = qEnvironmentVariable("VIREO_SCREENSHOT_DIR"); !target.isEmpty()) {
        EXPECT_TRUE(shot.save(target + u"/export-view.png"_s, "PNG"));
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
}

TEST_F(ExportView, WhileARunIsBusyNothingClosesAndTheBarMoves)
{
    escolhe(3, 2026);
    messages.answerNext(kvx::mrOk);
    messages.answerNext(kvx::mrNo);
    bool visto = false;
    QTimer durante;
    // An interval of 0 fires each time the event loop is served. The checks therefore run inside
    // exporta(), and only if the run lets events through while it works.
    durante.setInterval(0);
    QObject::connect(&durante, &QTimer::timeout, [&] {
        auto *barra = child<QProgressBar>(u"pgbProgresso"_s);
        // Waits until the bar has moved, then lets the checks run just once.
        if (visto || barra->value() < 1)
            return;
        // Set before the checks, since closing or triggering may serve events and bring the timer
        // back in here.
        visto = true;
        EXPECT_TRUE(barra->isVisible());
        EXPECT_EQ(child<QLabel>(u"lblDiretorio"_s)->text(), u"Gerando o arquivo com as obras a serem transmitidas."_s);
        idle();
        EXPECT_FALSE(child<QAction>(u"actExportar"_s)->isEnabled());
        // A trigger during the run must start nothing; the count of one file at the end confirms
        // it.
        child<QAction>(u"actExportar"_s)->trigger();
        EXPECT_THROW(view()->CloseView(), db::Abort);
        // CloseView() throws in either case, so only the view still being there shows that it
        // refused.
        EXPECT_NE(view(), nullptr) << "the view refused";
        EXPECT_FALSE(main->close());
        EXPECT_TRUE(main->isVisible());
        EXPECT_NE(view(), nullptr);
    });
    durante.start();
    exporta(out.path());
    durante.stop();
    // Without this the test would pass even if the timer had never fired during the run and none
    // of its checks had been made.
    EXPECT_TRUE(visto);
    EXPECT_EQ(files(out.path()).size(), 1) << "one run";
    // Only the success text and the question: the refused attempts to close add no message of
    // their own.
    EXPECT_EQ(messages.texts().size(), 2) << messages.summary().toStdString();
    EXPECT_EQ(main->accessLevel(), 3) << "the session stayed";

    // Once the run has ended the view closes.
    fecha();
    EXPECT_EQ(view(), nullptr);
}

TEST_F(ExportView, TheCityHallWarningDoesNotStopTheView)
{
    // The view from SetUp is closed first, because the warning is expected when a view opens and
    // the city hall's data are only blanked now.
    fecha();
    ASSERT_EQ(view(), nullptr);
    withDatabase(databasePath, [](db::Database &d) { d.executeCommitted(u"UPDATE PREFEITURA SET ID_PREFEITURA = ''"_s); });
    messages.clear();
    main->action(u"actWorksExport"_s)->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{u"Os dados da Prefeitura não foram informados.\rInforme os dados da "
                                            u"Prefeitura primeiro para depois executar a transferência."_s});
}

TEST_F(ExportView, TheFolderDialogStartsAtTheDrivesThenAtTheLastFolderChosen)
{
    const QString escolhida = out.file(u"escolhida"_s);
    ASSERT_TRUE(QDir().mkpath(escolhida));
    QStringList inicios;
    // Handles one folder dialog: it notes where the dialog starts before moving it to the chosen
    // folder. accept() is protected in QFileDialog, so it is called by name through the
    // meta-object.
    const auto escolhe = [&](QWidget *w) {
        auto *dialogo = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialogo, nullptr);
        inicios << dialogo->directory().absolutePath();
        dialogo->setDirectory(escolhida);
        QMetaObject::invokeMethod(dialogo, "accept");
    };
    // Both answers are queued before the first click, because click() does not return until the
    // dialog has closed.
    script.then(escolhe).then(escolhe);
    child<QToolButton>(u"btnDiretorio"_s)->click();
    EXPECT_EQ(child<QLineEdit>(u"edtDiretorio"_s)->text(), QDir::toNativeSeparators(escolhida));
    // With the field emptied, the second dialog can only start at the chosen folder if the view
    // remembers it apart from the text.
    child<QLineEdit>(u"edtDiretorio"_s)->clear();
    child<QToolButton>(u"btnDiretorio"_s)->click();
    EXPECT_EQ(inicios, (QStringList{QDir::rootPath(), escolhida}));
    // Nothing pending means that each click opened exactly one dialog.
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(ExportView, TheModuleOffersOneViewAndNoneWithoutAParent)
{
    kvx::KvxModuleInterface *intf = kvx::KvxClassRegistry::Create(u"TWorksExportIntf"_s);
    ASSERT_NE(intf, nullptr);
    QWidget page;
    // The two refusals differ: an unknown view number throws, while a known one without a parent
    // gives null. The caller owns the interface object and deletes it.
    EXPECT_THROW(intf->OpenView(2, &page), std::exception);
    EXPECT_EQ(intf->OpenView(1, nullptr), nullptr);
    delete intf;
}
