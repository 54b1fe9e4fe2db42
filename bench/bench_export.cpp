// The export run on a generated register: a month of M works among N (half of them with
// certificates), each step of the run timed beside the bare list statement, for the run as
// it was (the list's OR over the whole view applied three times, a mark per work) and as it
// is (the run itself, with the times of its own steps), best of VIREO_BENCH_ROUNDS rounds (3),
// beside the goal of the register's shape.
// Run by hand, on the embedded engine or, with the variables of scripts/fbserver.sh's env
// file set, on that server:
//   build/bin/bench_export [works in the register] [works in the month]
//   build/bin/bench_export 10000 10000
//   build/bin/bench_export 100000 800
// VIREO_BENCH_ANEXO=0 runs through the Windows-1252 attachment whatever the month's size.
// VIREO_BENCH_REGISTER=file keeps the generated register (embedded) for the next runs of the
// same shape.
#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/TArquivoExportacao.h"
#include "vireo/export/TExportacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

using namespace vireo;
using namespace vireo::exportacao;

namespace {

const int kMes = 3;
const int kAno = 2026;

// The list as the view's condition states it, an OR over every row of the view.
const QString kCondicaoPelaVisao = u" FROM V_DADOS_EXPORTACAO V_dados_exportacao\n"
    "WHERE (v_dados_exportacao.numero_alvara is not null) and\n"
    "(v_dados_exportacao.numero_alvara <> '') and\n"
    "( (DATA_ATUALIZACAO_OBRA >= :DT_INICIO AND DATA_ATUALIZACAO_OBRA < :DT_FIM) or\n"
    "\t(DATA_HABITESE >= :DT_INICIO AND DATA_HABITESE < :DT_FIM)   )"_s;

void gera(db::Database &db, int obras, int doMes)
{
    db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, ID_MUNICIPIO, NM_CIDADE, CS_UF) "
                         "VALUES ('12345678000199', 'Prefeitura Municipal', '41250', 'São José', 'PR')"_s);
    db::Transaction t = db.startTransaction();
    db::Statement dono = db.prepare(t, u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL, NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, "
        "NM_BAIRRO, NU_CEP, ID_MUNICIPIO, CS_UF, NU_TELEFONE, TE_EMAIL) VALUES (?, '3', ?, 'Rua das Acácias', ?, 'Casa', "
        "'Centro', '83005000', '41250', 'PR', '(41) 3333-4444', 'dono@exemplo.com.br')"_s);
    db::Statement obra = db.prepare(t, u"INSERT INTO OBRA (ID_ALVARA, DT_ALVARA, NM_OBRA, NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, NM_BAIRRO, NU_CEP, "
        "ID_MUNICIPIO, CS_UF, DT_INICIO, CS_TIP_OCUP_CONSTR, CS_TIP_CONSTR_CONSTR, VL_AREA_CONSTR, VL_AREA_EXISTENTE, "
        "NU_UNIDADE, NU_PAVIMENTO, DT_ATUALIZACAO) VALUES (?, ?, ?, 'Avenida Brasil', ?, 'Bloco B', 'Centro', "
        "'83005001', '41250', 'PR', ?, '0', '1', ?, 0, 1, 2, ?) RETURNING ID_OBRA"_s);
    db::Statement vinculo = db.prepare(t, u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM, DT_INICIO_PERIODO) "
        "VALUES (?, ?, '3', '51', ?)"_s);
    db::Statement habitese = db.prepare(t, u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, DT_HABITESE, AREA, CS_TIP_HABITESE) VALUES (?, ?, ?, ?, ?)"_s);

    // Every step-th work falls in the month; the others are spread over the ten years before.
    const int passo = std::max(1, obras / std::max(1, doMes));
    for (int i = 0; i < obras; ++i) {
        const bool noMes = i % passo == 0 && i / passo < doMes;
        const QString cpf = u"%1"_s.arg(10000000000LL + i, 11, 10, QLatin1Char('0'));
        const QDate dia = noMes ? QDate(kAno, kMes, 1 + i % 28) : QDate(kAno - 1, kMes, 1 + i % 28).addMonths(-(i % 120));
        const QDateTime quando(dia, QTime(8 + i % 10, i % 60));
        dono.setParams({cpf, u"Proprietário número %1"_s.arg(i), QString::number(i % 9999)});
        dono.execute(t);
        obra.setParams({u"%1/%2"_s.arg(i + 1).arg(kAno), quando, u"Obra número %1"_s.arg(i),
                        QString::number(i % 5000), quando, 50.0 + (i % 1000) * 0.125, quando});
        obra.execute(t);
        obra.fetch();
        const int id = obra.value(0).toInt();
        vinculo.setParams({cpf, id, quando});
        vinculo.execute(t);
        // Half the works are certified: a partial certificate, and for every other one a
        // total one dated later.
        if (i % 2 == 0) {
            habitese.setParams({id, u"P-%1"_s.arg(i), quando.addDays(1), 25.0, u"P"_s});
            habitese.execute(t);
            if (i % 4 == 0) {
                habitese.setParams({id, u"T-%1"_s.arg(i), quando.addDays(2), 50.0, u"T"_s});
                habitese.execute(t);
            }
        }
    }
    t.commit();
}

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The columns of a work line, and the work's key.
QString colunasDaLinha()
{
    QStringList nomes{u"IDENTIFICACAO_OBRA"_s};
    for (size_t i = 1; i + 1 < aRegTipo2.size(); ++i)
        nomes << aRegTipo2[i].nome();
    return nomes.join(u", "_s);
}

struct Lista
{
    std::vector<db::Row> linhas;
    QHash<QString, int> colunas;
};

Lista le(db::Database &db, db::Transaction &t, const QString &sql)
{
    db::Statement s = db.prepare(t, sql);
    if (s.hasParam(u"DT_INICIO"_s)) {
        s.setParam(u"DT_INICIO"_s, TExportacao::InicioDoPeriodo(kMes, kAno));
        s.setParam(u"DT_FIM"_s, TExportacao::FimDoPeriodo(kMes, kAno));
    }
    Lista l;
    for (int i = 0; i < s.columnCount(); ++i)
        l.colunas.insert(s.columns()[size_t(i)].alias.toUpper(), i);
    s.execute(t);
    while (s.fetch())
        l.linhas.push_back(s.row());
    return l;
}

// The engine's own counters of the database (every attachment), read in a transaction of their
// own: pages read from the system, written, fetched from the cache and marked dirty; records
// read by index and in order, and updated.
struct Contadores
{
    qint64 lidas = 0, gravadas = 0, buscadas = 0, marcadas = 0, porIndice = 0, seguidas = 0, atualizadas = 0;
    Contadores operator-(const Contadores &o) const
    {
        return {lidas - o.lidas, gravadas - o.gravadas, buscadas - o.buscadas, marcadas - o.marcadas,
                porIndice - o.porIndice, seguidas - o.seguidas, atualizadas - o.atualizadas};
    }
};

Contadores contadores(db::Database &db)
{
    db::Transaction t = db.startTransaction();
    const Lista l = le(db, t,
                       u"SELECT IO.MON$PAGE_READS, IO.MON$PAGE_WRITES, IO.MON$PAGE_FETCHES, IO.MON$PAGE_MARKS, "
                        "R.MON$RECORD_IDX_READS, R.MON$RECORD_SEQ_READS, R.MON$RECORD_UPDATES "
                        "FROM MON$DATABASE D JOIN MON$IO_STATS IO ON IO.MON$STAT_ID = D.MON$STAT_ID "
                        "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = D.MON$STAT_ID"_s);
    t.rollback();
    const db::Row &r = l.linhas.at(0);
    return {r[0].toLongLong(), r[1].toLongLong(), r[2].toLongLong(), r[3].toLongLong(),
            r[4].toLongLong(), r[5].toLongLong(), r[6].toLongLong()};
}

// The certificate lines as the earlier run read them: one query over the list's works.
class HabitesesPorConsulta : public FonteHabitese
{
public:
    HabitesesPorConsulta(db::Database &db, db::Transaction &t)
    {
        const Lista l = le(db, t,
                           u"SELECT ID_OBRA, ID_HABITESE NUMERO_HABITESE, DT_HABITESE DATA_HABITESE, "
                            "AREA AREA_HABITESE, CS_TIP_HABITESE TIPO_HABITESE FROM HABITESE "
                            "WHERE ID_OBRA IN (SELECT IDENTIFICACAO_OBRA"_s +
                               kCondicaoPelaVisao +
                               u") ORDER BY ID_OBRA, DT_HABITESE DESC, SEQUENCIAL_HABITESE DESC"_s);
        for (const db::Row &r : l.linhas)
            if (!m_h.contains(r[0].toInt()))
                m_h.insert(r[0].toInt(), db::Row(r.begin() + 1, r.end()));
    }
    std::optional<db::Row> ultimoHabitese(int idObra) override
    {
        const auto it = m_h.constFind(idObra);
        return it == m_h.constEnd() ? std::nullopt : std::optional<db::Row>(*it);
    }

private:
    QHash<int, db::Row> m_h;
};

// Writes the lines of a list read into memory; returns the bytes written.
qint64 grava(const QString &arquivo, const Lista &l, FonteHabitese &habiteses, const std::function<void(const db::Row &)> &porLinha)
{
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    TArquivoExportacao gravador(f);
    QString erro;
    const auto vazio = [](const QString &) { return db::Value(); };
    gravador.GravaHeader(erro, vazio, QDateTime::currentDateTime(), kAno, kMes, !l.linhas.empty(), QString());
    const db::Row *atual = nullptr;
    const TArquivoExportacao::Registro obra = [&](const QString &campo) { return (*atual)[size_t(l.colunas.value(campo))]; };
    int habiteseLinhas = 0;
    for (const db::Row &r : l.linhas) {
        atual = &r;
        if (porLinha)
            porLinha(r);
        gravador.GravaReg2(erro, obra);
        habiteseLinhas += gravador.GravaReg3(erro, obra, habiteses);
    }
    gravador.GravaFechamento(erro, 2 + int(l.linhas.size()) + habiteseLinhas);
    f.close();
    return QFile(arquivo).size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int obras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int doMes = argc > 2 ? std::max(0, std::atoi(argv[2])) : obras;

    QTemporaryDir dir;
    const QString servidor = qEnvironmentVariable("VIREO_TEST_SERVER");
    const auto parametros = [&](const QString &nome) {
        db::ConnectionParams params;
        if (servidor.isEmpty()) {
            params.serverName = dir.filePath(nome);
            params.userName = u"SYSDBA"_s;
        } else {
            params.serverName = servidor + u':' + qEnvironmentVariable("VIREO_TEST_SERVER_DIR") + u'/' +
                                QString::number(QCoreApplication::applicationPid()) + u'-' + nome;
            params.userName = qEnvironmentVariable("VIREO_TEST_SERVER_USER", u"SYSDBA"_s);
            params.password = qEnvironmentVariable("VIREO_TEST_SERVER_PASSWORD");
        }
        return params;
    };
    const auto novoRegistro = [&](const db::ConnectionParams &params) {
        db::Database db = db::Database::create(params);
        domain::Schema::cria(db);
        QElapsedTimer t;
        t.start();
        gera(db, obras, doMes);
        std::printf("%s: generated %d works, %d of them in %02d/%d, in %.1f s\n", qPrintable(params.serverName), obras,
                    doMes, kMes, kAno, ms(t) / 1000);
        return db;
    };
    // A new database for every round: a run that finds the marks' old versions of an earlier
    // run on the same works (which a monthly run does not meet) grows slower round by round.
    // Embedded, the register is generated once and each round works on a copy of its file.
    std::optional<QString> modelo;
    const auto novoBanco = [&](int rodada) {
        const db::ConnectionParams params = parametros(u"bench-%1.fdb"_s.arg(rodada));
        db::Database db;
        if (!servidor.isEmpty()) {
            db = novoRegistro(params);
        } else {
            if (!modelo) {
                // VIREO_BENCH_REGISTER keeps the generated register in a file of that name for
                // later runs of the same shape.
                modelo = qEnvironmentVariable("VIREO_BENCH_REGISTER", dir.filePath(u"modelo.fdb"_s));
                if (!QFile::exists(*modelo)) {
                    db::ConnectionParams p = parametros(u"modelo.fdb"_s);
                    p.serverName = *modelo;
                    novoRegistro(p).detach();
                }
            }
            if (!QFile::copy(*modelo, params.serverName)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(*modelo));
                std::exit(1);
            }
            db = db::Database::attach(params);
        }
        // Warm cache: the tables read once.
        db::Transaction tr = db.startTransaction();
        for (const char *tabela : {"OBRA", "VINCULO", "RESPONSAVEL", "HABITESE"})
            le(db, tr, u"SELECT * FROM "_s + QString::fromLatin1(tabela));
        tr.rollback();
        return db;
    };
    const auto descarta = [&](db::Database &db) {
        if (servidor.isEmpty())
            db.detach();
        else
            db.drop();
    };
    QElapsedTimer t;

    // Rounds of the anchor (the bare list statement, every row fetched) and of the run itself,
    // as vireo-cli exportar and the view run it, with the steps the run timed; the best of
    // each is kept, as the machine is shared.
    const int rodadas = std::max(1, qEnvironmentVariableIntValue("VIREO_BENCH_ROUNDS") > 0
                                        ? qEnvironmentVariableIntValue("VIREO_BENCH_ROUNDS") : 3);
    double bare = 0;
    size_t linhas = 0;
    double run = 0;
    TResultadoExportacao melhor;
    std::optional<db::Database> banco;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        if (banco)
            descarta(*banco);
        banco.emplace(novoBanco(rodada));
        db::Database &db = *banco;
        TExportacao exportacao(db);
        exportacao.setVersaoSistema(u"bench"_s);
        // VIREO_BENCH_ANEXO=n: the works of a month from which the run opens its Windows-1252
        // attachment (0: always), for comparing both ways.
        if (const QString anexo = qEnvironmentVariable("VIREO_BENCH_ANEXO"); !anexo.isEmpty())
            exportacao.setObrasParaAnexo(anexo.toInt());
        db::Transaction tr = db.startTransaction();
        t.restart();
        linhas = le(db, tr, u"SELECT *"_s + kCondicaoPelaVisao).linhas.size();
        const double esteBare = ms(t);
        tr.rollback();
        const Contadores antes = contadores(db);
        t.restart();
        const TResultadoExportacao r = exportacao.ProcessaExportacao(dir.path(), kMes, kAno);
        const double esteRun = ms(t);
        const Contadores motor = contadores(db) - antes;
        if (!r.sucesso || !r.erroMarcas.isEmpty()) {
            std::fprintf(stderr, "%s\n%s\n%s\n", qPrintable(r.mensagem), qPrintable(r.detalhe), qPrintable(r.detalheMarcas));
            return 1;
        }
        std::printf("round %d: bare list %.1f ms, run %.1f ms (%.2f x bare; list %.1f, lines %.1f, marks %.1f, disk %.1f, "
                    "commit %.1f): %d work lines, %d certificate lines, %lld bytes\n",
                    rodada + 1, esteBare, esteRun, esteRun / esteBare, r.tempos.lista, r.tempos.arquivo, r.tempos.marcas,
                    r.tempos.disco, r.tempos.conclusao, r.obras, r.habiteses, QFile(r.arquivo).size());
        std::printf("  engine: pages read %lld, written %lld, fetched %lld, marked %lld; records by index %lld, "
                    "in order %lld, updated %lld\n",
                    motor.lidas, motor.gravadas, motor.buscadas, motor.marcadas, motor.porIndice, motor.seguidas,
                    motor.atualizadas);
        QFile::remove(r.arquivo);
        if (rodada == 0 || esteBare < bare)
            bare = esteBare;
        if (rodada == 0 || esteRun < run) {
            run = esteRun;
            melhor = r;
        }
    }
    db::Database &db = *banco;
    std::printf("\nbest of %d rounds; bare list statement (SELECT * ... OR over the view): %zu rows in %.1f ms\n\n",
                rodadas, linhas, bare);
    std::printf("%-34s %10s %10s\n", "step", "ms", "x bare");
    const auto linha = [&](const char *passo, double v) { std::printf("%-34s %10.1f %10.2f\n", passo, v, v / bare); };
    std::printf("export run (TExportacao::ProcessaExportacao), its own steps\n");
    linha("  list with certificate lines", melhor.tempos.lista);
    linha("  file lines", melhor.tempos.arquivo);
    linha("  marks", melhor.tempos.marcas);
    linha("  file to disk (flush, fsync, rename)", melhor.tempos.disco);
    linha("  settling and commit", melhor.tempos.conclusao);
    linha("  run", run);
    // The goals: a month of 10,000 works under 0.6 s embedded and under 1 s on a server; a
    // month of about 800 works in a register of 100,000 under 150 ms.
    const bool grande = doMes >= 5000;
    const double meta = grande ? (servidor.isEmpty() ? 600 : 1000) : 150;
    std::printf("%-34s %10.1f %10s  (%s)\n", "  goal", meta, "", run < meta ? "met" : "not met");
    // VIREO_BENCH_BEFORE=0 leaves the earlier run out (for a profile of the run alone).
    if (qEnvironmentVariable("VIREO_BENCH_BEFORE") == u"0"_s) {
        descarta(db);
        return 0;
    }
    std::printf("\nthe run as it was, its steps emulated in a transaction rolled back afterwards:\n");

    // Before: count, list and certificates each apply the OR; one UPDATE per work.
    {
        db::Transaction tr = db.startTransaction();
        QElapsedTimer total;
        total.start();
        t.restart();
        le(db, tr, u"SELECT COUNT(*)"_s + kCondicaoPelaVisao);
        const double conta = ms(t);
        t.restart();
        const Lista l = le(db, tr, u"SELECT "_s + colunasDaLinha() + kCondicaoPelaVisao +
                                       u"\nORDER BY IDENTIFICACAO_OBRA, IDENTIFICACAO_RESPONSAVEL"_s);
        const double lista = ms(t);
        t.restart();
        HabitesesPorConsulta habiteses(db, tr);
        const double certificados = ms(t);
        db::Statement marca = db.prepare(tr, u"UPDATE OBRA SET IN_TRANSMITIDO = 'G' WHERE ID_OBRA = ?"_s);
        QElapsedTimer marcas;
        qint64 emMarcas = 0;
        t.restart();
        grava(dir.filePath(u"antes"_s), l, habiteses, [&](const db::Row &r) {
            marcas.start();
            marca.setParam(0, r[0]);
            marca.execute(tr);
            emMarcas += marcas.nsecsElapsed();
        });
        const double arquivoEMarcas = ms(t);
        t.restart();
        tr.execute(u"UPDATE OBRA SET IN_TRANSMITIDO = 'S' WHERE IN_TRANSMITIDO = 'G'"_s);
        const double acerto = ms(t);
        const double soma = ms(total);
        tr.rollback();
        std::printf("before (OR three times, a mark per work)\n");
        linha("  count", conta);
        linha("  list", lista);
        linha("  certificate lines", certificados);
        linha("  marks, one per work", emMarcas / 1e6);
        linha("  file", arquivoEMarcas - emMarcas / 1e6);
        linha("  settling the marks", acerto);
        linha("  total", soma);
    }

    descarta(db);
    return 0;
}
