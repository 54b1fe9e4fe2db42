// Exports a month of generated works (half of them with certificates) and prints how long
// the run takes, and how long the certificate lines take with one query for the whole list
// against one query per work. Run by hand, on the embedded engine or, with the variables of
// scripts/fbserver.sh's env file set, on that server:
//   build/bin/bench_export [works]
#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"
#include "vireo/export/TExportacao.h"
#include "vireo/export/THabitesesDaLista.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace vireo;
using namespace vireo::exportacao;

namespace {

const int kMes = 3;
const int kAno = 2026;

void gera(db::Database &db, int obras)
{
    db.executeCommitted(QStringLiteral("INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, ID_MUNICIPIO, NM_CIDADE, CS_UF) "
                                       "VALUES ('12345678000199', 'Prefeitura Municipal', '41250', 'São José', 'PR')"));
    db::Transaction t = db.startTransaction();
    db::Statement dono = db.prepare(t, QStringLiteral(
        "INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL, NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, "
        "NM_BAIRRO, NU_CEP, ID_MUNICIPIO, CS_UF, NU_TELEFONE, TE_EMAIL) VALUES (?, '3', ?, 'Rua das Acácias', ?, 'Casa', "
        "'Centro', '83005000', '41250', 'PR', '(41) 3333-4444', 'dono@exemplo.com.br')"));
    db::Statement obra = db.prepare(t, QStringLiteral(
        "INSERT INTO OBRA (ID_ALVARA, DT_ALVARA, NM_OBRA, NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, NM_BAIRRO, NU_CEP, "
        "ID_MUNICIPIO, CS_UF, DT_INICIO, CS_TIP_OCUP_CONSTR, CS_TIP_CONSTR_CONSTR, VL_AREA_CONSTR, VL_AREA_EXISTENTE, "
        "NU_UNIDADE, NU_PAVIMENTO, DT_ATUALIZACAO) VALUES (?, ?, ?, 'Avenida Brasil', ?, 'Bloco B', 'Centro', "
        "'83005001', '41250', 'PR', ?, '0', '1', ?, 0, 1, 2, ?) RETURNING ID_OBRA"));
    db::Statement vinculo = db.prepare(t, QStringLiteral(
        "INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM, DT_INICIO_PERIODO) "
        "VALUES (?, ?, '3', '51', ?)"));
    db::Statement habitese = db.prepare(t, QStringLiteral(
        "INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, DT_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, ?, ?, ?, ?)"));

    for (int i = 0; i < obras; ++i) {
        const QString cpf = QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0'));
        const QDateTime quando(QDate(kAno, kMes, 1 + i % 28), QTime(8 + i % 10, i % 60));
        dono.setParams({cpf, QStringLiteral("Proprietário número %1").arg(i), QString::number(i % 9999)});
        dono.execute(t);
        obra.setParams({QStringLiteral("%1/%2").arg(i + 1).arg(kAno), quando, QStringLiteral("Obra número %1").arg(i),
                        QString::number(i % 5000), quando, 50.0 + (i % 1000) * 0.125, quando});
        obra.execute(t);
        obra.fetch();
        const int id = obra.value(0).toInt();
        vinculo.setParams({cpf, id, quando});
        vinculo.execute(t);
        // Half the works are certified: a partial certificate, and for every other one a
        // total one dated later.
        if (i % 2 == 0) {
            habitese.setParams({id, QStringLiteral("P-%1").arg(i), quando.addDays(1), 25.0, QStringLiteral("P")});
            habitese.execute(t);
            if (i % 4 == 0) {
                habitese.setParams({id, QStringLiteral("T-%1").arg(i), quando.addDays(2), 50.0, QStringLiteral("T")});
                habitese.execute(t);
            }
        }
    }
    t.commit();
}

// The certificate line of each work read with its own query.
class HabitesePorObra : public FonteHabitese
{
public:
    HabitesePorObra(db::Database &db, db::Transaction &t)
        : m_t(t),
          m_s(db.prepare(t, QStringLiteral("SELECT ID_HABITESE NUMERO_HABITESE, DT_HABITESE DATA_HABITESE, AREA AREA_HABITESE, "
                                           "CS_TIP_HABITESE TIPO_HABITESE FROM HABITESE WHERE ID_OBRA = ? "
                                           "ORDER BY DT_HABITESE DESC, SEQUENCIAL_HABITESE DESC")))
    {
    }
    std::optional<db::Row> ultimoHabitese(int idObra) override
    {
        m_s.setParam(0, idObra);
        m_s.execute(m_t);
        std::optional<db::Row> r;
        if (m_s.fetch())
            r = m_s.row();
        m_s.closeCursor();
        return r;
    }

private:
    db::Transaction &m_t;
    db::Statement m_s;
};

double segundos(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int obras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    QTemporaryDir dir;
    db::ConnectionParams params;
    const QString servidor = qEnvironmentVariable("VIREO_TEST_SERVER");
    if (servidor.isEmpty()) {
        params.serverName = dir.filePath(QStringLiteral("bench.fdb"));
        params.userName = QStringLiteral("SYSDBA");
    } else {
        params.serverName = servidor + u':' + qEnvironmentVariable("VIREO_TEST_SERVER_DIR") +
                            QStringLiteral("/bench-export-%1.fdb").arg(QCoreApplication::applicationPid());
        params.userName = qEnvironmentVariable("VIREO_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
        params.password = qEnvironmentVariable("VIREO_TEST_SERVER_PASSWORD");
    }
    std::printf("database: %s\n", qPrintable(params.serverName));
    db::Database db = db::Database::create(params);
    domain::Schema::cria(db);
    db::Session::registerDatabase(db);

    QElapsedTimer t;
    t.start();
    gera(db, obras);
    std::printf("generated %d works (%d with certificates) in %.2f s\n", obras, (obras + 1) / 2, segundos(t));

    TExportacao exportacao(db);
    exportacao.setVersaoSistema(QStringLiteral("bench"));
    t.restart();
    const TResultadoExportacao r = exportacao.ProcessaExportacao(dir.path(), kMes, kAno);
    const double run = segundos(t);
    if (!r.sucesso) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(r.mensagem), qPrintable(r.detalhe));
        return 1;
    }
    t.restart();
    exportacao.AcertaInTransmitido(QStringLiteral("S"));
    const double marcas = segundos(t);
    std::printf("export run: %d work lines, %d certificate lines, %lld bytes in %.2f s (%.0f works/s); marks settled in "
                "%.3f s\n",
                r.obras, r.habiteses, QFile(r.arquivo).size(), run, r.obras / run, marcas);

    // The certificate lines alone: one query for the list against one query per work.
    db::Transaction tr = db.startTransaction();
    std::vector<int> ids;
    {
        db::Statement lista = db.prepare(tr, TExportacao::SqlListaObras(QStringLiteral("IDENTIFICACAO_OBRA")));
        lista.setParam(QStringLiteral("DT_INICIO"), TExportacao::InicioDoPeriodo(kMes, kAno));
        lista.setParam(QStringLiteral("DT_FIM"), TExportacao::FimDoPeriodo(kMes, kAno));
        lista.execute(tr);
        while (lista.fetch())
            ids.push_back(lista.value(0).toInt());
    }
    THabitesesDaLista umaConsulta(db, tr, TExportacao::InicioDoPeriodo(kMes, kAno), TExportacao::FimDoPeriodo(kMes, kAno));
    HabitesePorObra porObra(db, tr);
    std::vector<std::optional<db::Row>> a, b;
    t.restart();
    for (int id : ids)
        a.push_back(umaConsulta.ultimoHabitese(id));
    const double uma = segundos(t);
    t.restart();
    for (int id : ids)
        b.push_back(porObra.ultimoHabitese(id));
    const double cada = segundos(t);
    int diferentes = 0;
    for (size_t i = 0; i < ids.size(); ++i)
        if (a[i] != b[i])
            ++diferentes;
    std::printf("certificate lines: one query %.3f s, one query per work %.3f s (%.1fx); %d of %zu choices differ\n", uma,
                cada, cada / uma, diferentes, ids.size());
    tr.rollback();
    db::Session::unregisterDatabase(db);
    if (!servidor.isEmpty())
        db.drop();
    return diferentes == 0 ? 0 : 1;
}
