// Two workstations exporting at the same time: two connections to one database, on the
// test server when the test scripts started one (else two attachments of a local file).
#include "ExportFixture.h"

#include "vireo/db/Transaction.h"
#include "vireo/export/TExportacao.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vireo::exportacao;
using namespace vireo::exportacao::test;
using namespace Qt::StringLiterals;

namespace {

// Plays two workstations in a single thread: the second export runs inside the progress callback
// of the first, which stands still with its transaction open until the callback returns. The order
// of events is therefore the same in every run, with no sleeps or locks. Each station has its own
// connection and output directory, and countMarks shows what a given connection can see of the
// marks. The last test runs the two exports one after the other instead.
class TwoWorkstations : public ExportDatabase
{
protected:
    void SetUp() override
    {
        server = vireo::test::TestServer::fromEnvironment();
        if (!server)
            return ExportDatabase::SetUp();
        createDatabase(vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"exportacao"_s)));
    }
    void TearDown() override
    {
        // Comes before the fixture's own teardown and the drop, since a test stopped by a failed
        // ASSERT leaves this second attachment open.
        if (outra.isOpen())
            outra.detach();
        ExportDatabase::TearDown();
        // A database of the test server is the test's own to remove.
        if (server)
            db.drop();
    }

    // Works of a month, more than one marking statement takes.
    QList<int> works(int count, int month)
    {
        QList<int> ids;
        // The remainder keeps the day between 1 and 28, valid in any month whatever the count.
        for (int i = 0; i < count; ++i)
            ids << addWork(u"12345678901"_s, at(2026, month, 1 + i % 28, 8));
        return ids;
    }
    int countMarks(vireo::db::Database &d, const QString &mark, const QList<int> &ids)
    {
        int n = 0;
        // The key picks out one work, so each query adds 0 or 1 to the sum.
        for (int id : ids)
            n += d.scalar(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = ? AND IN_TRANSMITIDO = ?"_s, {id, mark}).toInt();
        return n;
    }

    std::optional<vireo::test::TestServer> server;
    vireo::db::Database outra;
    vireo::test::TempDir outraSaida;
};

} // namespace

TEST_F(TwoWorkstations, ASecondRunOfTheMonthRefusesWhileTheFirstWrites)
{
    addOwner(u"12345678901"_s);
    // Three more than one statement marks, so the run needs a second one and is caught between the
    // two.
    const QList<int> marco = works(TExportacao::ObrasPorMarca + 3, 3);
    outra = vireo::db::Database::attach(params);

    TResultadoExportacao segunda;
    // Stays at -1 if the callback never reaches its moment, which a start at 0 would hide from the
    // check below.
    int gVistos = -1;
    TExportacao primeira(db);
    primeira.setVersaoSistema(QString());
    primeira.setProgresso([&](int feitas, int) {
        // The first statement of marks has run: the second workstation starts now.
        if (feitas != TExportacao::ObrasPorMarca + 1)
            return;
        // Read through the other connection, which must not see marks the first run has not
        // committed.
        gVistos = countMarks(outra, u"G"_s, marco);
        TExportacao exportacao(outra);
        exportacao.setVersaoSistema(QString());
        segunda = exportacao.ProcessaExportacao(outraSaida.path(), 3, 2026);
    });
    const TResultadoExportacao r = primeira.ProcessaExportacao(out.path(), 3, 2026);

    EXPECT_EQ(gVistos, 0) << "a run's marks are its own until it has settled them";
    EXPECT_FALSE(segunda.sucesso);
    EXPECT_EQ(segunda.mensagem, u"Erro ao Marcar a obra como em exportação."_s);
    // The first work of the month is the one named, because the second run meets the lock at the
    // start of its marking.
    EXPECT_EQ(segunda.detalhe, u"A obra (%1) está em uso em outra estação (uma exportação em andamento ou uma "
                               u"alteração do cadastro). Aguarde o término e exporte novamente."_s.arg(marco.first()));
    EXPECT_TRUE(segunda.erroMarcas.isEmpty()) << segunda.detalheMarcas.toStdString();
    // The refusal comes before any file is left in the second station's directory.
    EXPECT_TRUE(QDir(outraSaida.path()).isEmpty());

    ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString() << " " << r.detalhe.toStdString();
    EXPECT_EQ(r.obras, marco.size());
    EXPECT_EQ(countMarks(outra, u"S"_s, marco), marco.size()) << "the failed second run set no \"N\"";
}

TEST_F(TwoWorkstations, AFailedRunElsewhereLeavesTheMarksOfARunInProgress)
{
    addOwner(u"12345678901"_s);
    const QList<int> marco = works(TExportacao::ObrasPorMarca + 3, 3);
    const QList<int> abril = works(3, 4);
    outra = vireo::db::Database::attach(params);

    // A clerk holds April's last work, so the April run fails after marking the others.
    vireo::db::Database terceira = vireo::db::Database::attach(params);
    // The transaction stays open during both runs; its uncommitted update is what keeps the row
    // locked against the April run.
    vireo::db::Transaction edicao = terceira.startTransaction();
    edicao.execute(u"UPDATE OBRA SET NM_OBRA = 'Em edição' WHERE ID_OBRA = ?"_s, {abril.last()});

    TResultadoExportacao emAbril;
    TExportacao emMarco(db);
    emMarco.setVersaoSistema(QString());
    emMarco.setProgresso([&](int feitas, int) {
        // Equality, not "at least", so the April run starts once and not again at each later
        // report of progress.
        if (feitas != TExportacao::ObrasPorMarca + 1)
            return;
        TExportacao exportacao(outra);
        exportacao.setVersaoSistema(QString());
        emAbril = exportacao.ProcessaExportacao(outraSaida.path(), 4, 2026);
    });
    const TResultadoExportacao r = emMarco.ProcessaExportacao(out.path(), 3, 2026);
    // Ends the clerk's transaction before its connection is detached.
    edicao.rollback();
    terceira.detach();

    EXPECT_FALSE(emAbril.sucesso);
    EXPECT_TRUE(emAbril.erroMarcas.isEmpty()) << emAbril.detalheMarcas.toStdString();
    // Two of April's three works: the third was held by the clerk, so the run never marked it and
    // has nothing to settle there.
    EXPECT_EQ(countMarks(outra, u"N"_s, abril), 2) << "the April run settled the works it had marked";
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    EXPECT_EQ(countMarks(outra, u"S"_s, marco), marco.size()) << "and none of the March run's";
}

// Marks already settled as "S" do not stand in the way of another export of the same month; only a
// run in progress does.
TEST_F(TwoWorkstations, RunsOneAfterTheOtherBothSettle)
{
    addOwner(u"12345678901"_s);
    const QList<int> marco = works(4, 3);
    outra = vireo::db::Database::attach(params);
    TExportacao umaEstacao(db);
    TExportacao outraEstacao(outra);
    const TResultadoExportacao a = umaEstacao.ProcessaExportacao(out.path(), 3, 2026);
    const TResultadoExportacao b = outraEstacao.ProcessaExportacao(outraSaida.path(), 3, 2026);
    ASSERT_TRUE(a.sucesso) << a.detalhe.toStdString();
    ASSERT_TRUE(b.sucesso) << b.detalhe.toStdString();
    EXPECT_EQ(countMarks(db, u"S"_s, marco), marco.size());
}
