// The register's copy and restore against Firebird's own gbak on the same data: the sample
// register of 100,000 works (or the count given), with about as many owners, a link per work
// and certificates for about half of them,
// (--simples: the plain register of the earlier figures, every work with one owner and one
// link, every other one certified), copied with copiar-banco's core and with "gbak -b -g", restored into a fresh database and
// over the full one and with "gbak -c". Prints times, ratios, file sizes and each step's
// peak memory. Run by hand (the files go to TMPDIR):
//   build/bin/bench_backup [works] [--simples]
// The restores and gbak -c run in VIREO_BENCH_ROUNDS rounds (3), taken in turns; the best of
// each side is compared, and the steps of the best restores are listed.
// --copia: the copy alone, for each register size given (20000 100000 without one), in
// VIREO_BENCH_ROUNDS rounds (3) of copiar-banco and gbak -b -g taken in turns; prints the
// best of each, their ratio and the copy's peak memory beside the other sizes':
//   build/bin/bench_backup --copia [--simples] [works...]
#include "vireo/backup/CopiaBanco.h"
#include "vireo/backup/RestauracaoBanco.h"
#include "vireo/db/Database.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

using namespace Qt::StringLiterals;

using namespace vireo;

namespace {

// Peak resident memory since the last reset, in MiB (Linux).
double peakMiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    // What earlier steps freed goes back to the system first: the peak is the step's own.
    malloc_trim(0);
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

db::ConnectionParams paramsFor(const QString &path)
{
    db::ConnectionParams p;
    p.serverName = path;
    p.userName = u"SYSDBA"_s;
    return p;
}

db::Database novoBanco(const QString &path)
{
    db::Database d = db::Database::create(paramsFor(path));
    domain::Schema::cria(d);
    return d;
}

// The plain register: every work with one owner and one link, every other one certified.
void preenche(db::Database &d, int obras)
{
    db::Transaction tr = d.startTransaction();
    tr.execute(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, ID_DEPARTAMENTO, CS_UF) "
                "VALUES ('12345678000199', 'Prefeitura Municipal de São José', 'Secretaria de Obras', 'PR')"_s);
    db::Statement dono = d.prepare(tr, u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL, NM_ENDERECO, NU_ENDERECO, NM_BAIRRO, "
        "NU_CEP, ID_MUNICIPIO, NM_CIDADE, CS_UF, NU_TELEFONE, DT_ATUALIZACAO) VALUES (?, '3', ?, ?, ?, 'Centro', "
        "'83005000', '41250', 'São José dos Pinhais', 'PR', '4133330000', ?)"_s);
    db::Statement obra = d.prepare(tr, u"INSERT INTO OBRA (ID_OBRA, ID_ALVARA, DT_ALVARA, NM_OBRA, NM_ENDERECO, NU_ENDERECO, NM_BAIRRO, NU_CEP, "
        "ID_MUNICIPIO, NM_CIDADE, CS_UF, CS_SITUACAO, DT_INICIO, NM_ENGENHEIRO, CREA_ENGENHEIRO, TX_OBS, "
        "CS_TIP_OCUP_CONSTR, CS_TIP_CONSTR_CONSTR, VL_AREA_CONSTR, NU_PAVIMENTO, DT_ATUALIZACAO, IN_TRANSMITIDO) "
        "VALUES (?, ?, ?, ?, ?, ?, 'Centro', '83005000', '41250', 'São José dos Pinhais', 'PR', 'Em andamento', ?, "
        "'Eng. Ana Souza', 'PR-12345/D', ?, '1', '2', ?, 2, ?, 'S')"_s);
    db::Statement vinculo = d.prepare(tr, u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM, DT_INICIO_PERIODO, "
        "DT_ATUALIZACAO, SEQ_VINC) VALUES (?, ?, '1', '1', ?, ?, ?)"_s);
    db::Statement habitese = d.prepare(tr, u"INSERT INTO HABITESE (SEQUENCIAL_HABITESE, ID_HABITESE, CS_TIP_HABITESE, DT_HABITESE, ID_OBRA, AREA, "
        "DT_EMISSAO_HABITESE) VALUES (?, ?, 'T', ?, ?, ?, ?)"_s);
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 1; i <= obras; ++i) {
        const QString id = u"%1"_s.arg(10000000000LL + i);
        const QDateTime quando = base.addSecs(qint64(i) * 613).addMSecs(i % 1000);
        dono.setParams({id, u"Proprietário nº %1 da Conceição"_s.arg(i), u"Rua das Acácias"_s,
                        QString::number(i % 2000), quando});
        dono.execute(tr);
        obra.setParams({i, u"%1/%2"_s.arg(i).arg(2020 + i % 6), quando,
                        u"Residência unifamiliar %1"_s.arg(i), u"Avenida Brasil"_s,
                        QString::number(i % 3000), quando.addDays(10),
                        i % 4 == 0 ? QVariant(u"Obra com alvará & projeto \"aprovado\".\r\nVistoria em %1."_s.arg(i))
                                   : QVariant(),
                        80.5 + (i % 97) / 4.0, quando});
        obra.execute(tr);
        vinculo.setParams({id, i, quando, quando, i});
        vinculo.execute(tr);
        if (i % 2 == 0) {
            habitese.setParams({i / 2, u"%1/%2"_s.arg(i / 2).arg(2021 + i % 5), quando.addDays(200), i,
                                80.5 + (i % 97) / 4.0, quando.addDays(201)});
            habitese.execute(tr);
        }
    }
    tr.commit();
    d.executeCommitted(u"SET GENERATOR SEQUENCIAL_OBRA TO %1"_s.arg(obras));
    d.executeCommitted(u"SET GENERATOR GEN_ALVARA TO %1"_s.arg(obras));
}

// Runs gbak (the embedded engine: the file must be closed by us meanwhile); seconds.
double gbak(const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(u"gbak"_s, args + QStringList{u"-user"_s, u"SYSDBA"_s});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "gbak %s failed: %s\n", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e9;
}

double mib(const QString &file) { return QFileInfo(file).size() / (1024.0 * 1024.0); }

// Fills a new register at banco: the sample one, or the plain one with simples.
void montaRegistro(const QString &banco, int obras, bool simples)
{
    if (simples) {
        db::Database d = novoBanco(banco);
        QElapsedTimer t;
        t.start();
        preenche(d, obras);
        std::printf("plain register: %d works, %d owners, %d links, %d certificates (filled in %.1f s)\n", obras, obras,
                    obras, obras / 2, t.nsecsElapsed() / 1e9);
    } else {
        db::Database d = domain::CriaBanco(paramsFor(banco), u"BENCH"_s, domain::GeraSenha());
        QElapsedTimer t;
        t.start();
        const domain::ResumoExemplo r = domain::RegistroExemplo::grava(d, obras, u"BENCH"_s, QDate(2026, 12, 22));
        std::printf("sample register: %d works, %d owners, a link per work, %d certificates (made in %.1f s)\n", r.obras,
                    r.responsaveis, r.habitesesParciais + r.habitesesTotais, t.nsecsElapsed() / 1e9);
    }
    std::fflush(stdout);
}

struct Copias
{
    int obras = 0;
    double copia = 1e9, gbak = 1e9, memoria = 0, arquivo = 0, fbk = 0;
};

// The copy alone against gbak -b -g, best of the rounds, for each size.
int soCopias(const QList<int> &tamanhos, bool simples)
{
    const int rodadas = qEnvironmentVariableIsSet("VIREO_BENCH_ROUNDS")
                            ? std::max(1, qEnvironmentVariableIntValue("VIREO_BENCH_ROUNDS"))
                            : 3;
    std::vector<Copias> todas;
    for (const int obras : tamanhos) {
        QTemporaryDir dir;
        const QString banco = dir.filePath(u"cheio.fdb"_s);
        const QString bks = dir.filePath(u"copia.bks"_s);
        const QString fbk = dir.filePath(u"copia.fbk"_s);
        montaRegistro(banco, obras, simples);
        Copias c;
        c.obras = obras;
        for (int i = 0; i < rodadas; ++i) {
            QFile::remove(bks);
            QFile::remove(fbk);
            {
                db::Database d = db::Database::attach(paramsFor(banco));
                resetPeak();
                const backup::ResultadoCopia r = backup::CopiaBanco(d).copia(bks);
                c.memoria = std::max(c.memoria, peakMiB());
                if (!r.sucesso) {
                    std::fprintf(stderr, "copy failed: %s\n", qPrintable(r.detalhe));
                    return 1;
                }
                c.copia = std::min(c.copia, r.milissegundos / 1000.0);
                std::printf("  round %d: copiar-banco %.2f s", i + 1, r.milissegundos / 1000.0);
            }
            const double g = gbak({u"-b"_s, u"-g"_s, banco, fbk});
            c.gbak = std::min(c.gbak, g);
            std::printf(", gbak -b -g %.2f s\n", g);
            std::fflush(stdout);
        }
        c.arquivo = mib(bks);
        c.fbk = mib(fbk);
        todas.push_back(c);
    }
    std::printf("\n%-10s %14s %12s %8s %10s %10s %10s\n", "works", "copiar-banco", "gbak -b -g", "ratio", "bks MiB",
                "fbk MiB", "peak MiB");
    for (const Copias &c : todas)
        std::printf("%-10d %12.2f s %10.2f s %7.2fx %10.1f %10.1f %10.1f\n", c.obras, c.copia, c.gbak, c.copia / c.gbak,
                    c.arquivo, c.fbk, c.memoria);
    std::printf("best of %d rounds each; goals: copy within 1.5x gbak -b -g, peak memory the same for every size\n",
                rodadas);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // --simples: the plain register of the earlier figures instead of the sample one.
    const bool simples = args.contains(u"--simples"_s);
    const QStringList numeros = QStringList(args).filter(QRegularExpression(u"^[0-9]+$"_s));
    const int obras = numeros.isEmpty() ? 100000 : numeros.first().toInt();
    db::prepareEnvironment();
    if (args.contains(u"--copia"_s)) {
        QList<int> tamanhos;
        for (const QString &n : numeros)
            tamanhos << n.toInt();
        return soCopias(tamanhos.isEmpty() ? QList<int>{20000, 100000} : tamanhos, simples);
    }
    QTemporaryDir dir;
    const QString banco = dir.filePath(u"cheio.fdb"_s);
    const QString bks = dir.filePath(u"copia.bks"_s);
    const QString fbk = dir.filePath(u"copia.fbk"_s);

    montaRegistro(banco, obras, simples);

    // Copy.
    double copia = 0, memCopia = 0;
    {
        db::Database d = db::Database::attach(paramsFor(banco));
        resetPeak();
        const backup::ResultadoCopia r = backup::CopiaBanco(d).copia(bks);
        memCopia = peakMiB();
        if (!r.sucesso) {
            std::fprintf(stderr, "copy failed: %s\n", qPrintable(r.detalhe));
            return 1;
        }
        copia = r.milissegundos / 1000.0;
    }
    const double gbakB = gbak({u"-b"_s, u"-g"_s, banco, fbk});

    // Restore into a fresh database, and over the full one (a copy of the register as made,
    // so every round starts alike), against gbak -c: rounds taken in turns, best of each.
    const int rodadas = qEnvironmentVariableIsSet("VIREO_BENCH_ROUNDS")
                            ? std::max(1, qEnvironmentVariableIntValue("VIREO_BENCH_ROUNDS"))
                            : 3;
    const QString cheio = dir.filePath(u"cheio-copia.fdb"_s);
    backup::EventosBackup sim;
    sim.pergunta = [](backup::Pergunta, const QString &) { return true; };
    struct Melhor
    {
        double segundos = 1e9, memoria = 0;
        std::vector<backup::FaseRestauracao> fases;
    };
    Melhor novo, sobre;
    double gbakC = 1e9;
    const auto restaura = [&](const QString &alvo, bool criar, Melhor &m) {
        db::Database d = criar ? novoBanco(alvo) : db::Database::attach(paramsFor(alvo));
        QElapsedTimer t;
        resetPeak();
        t.start();
        const backup::ResultadoRestauracao r = backup::RestauracaoBanco(d, sim).restaura(bks);
        const double s = t.nsecsElapsed() / 1e9;
        m.memoria = std::max(m.memoria, peakMiB());
        if (!r.sucesso) {
            std::fprintf(stderr, "restore failed: %s %s\n", qPrintable(r.mensagem), qPrintable(r.detalhe));
            std::exit(1);
        }
        if (s < m.segundos) {
            m.segundos = s;
            m.fases = r.fases;
        }
        return s;
    };
    for (int i = 0; i < rodadas; ++i) {
        const QString alvoNovo = dir.filePath(u"novo.fdb"_s), alvoGbak = dir.filePath(u"gbak.fdb"_s);
        QFile::remove(alvoNovo);
        QFile::remove(alvoGbak);
        QFile::remove(cheio);
        if (!QFile::copy(banco, cheio)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(banco));
            return 1;
        }
        // Which side opens the round alternates.
        double g = 0, n = 0, o = 0;
        if (i % 2 == 0) {
            g = gbak({u"-c"_s, fbk, alvoGbak});
            n = restaura(alvoNovo, true, novo);
            o = restaura(cheio, false, sobre);
        } else {
            o = restaura(cheio, false, sobre);
            n = restaura(alvoNovo, true, novo);
            g = gbak({u"-c"_s, fbk, alvoGbak});
        }
        gbakC = std::min(gbakC, g);
        std::printf("  round %d: gbak -c %.2f s, fresh %.2f s (%.2fx), over the full one %.2f s (%.2fx)\n", i + 1, g, n,
                    n / g, o, o / g);
        std::fflush(stdout);
    }

    std::printf("\n%-34s %8s %8s %10s %10s\n", "", "seconds", "ratio", "file MiB", "peak MiB");
    std::printf("%-34s %8.2f %8s %10.1f %10s\n", "gbak -b -g", gbakB, "1.00", mib(fbk), "-");
    std::printf("%-34s %8.2f %8.2f %10.1f %10.1f\n", "copiar-banco", copia, copia / gbakB, mib(bks), memCopia);
    std::printf("%-34s %8.2f %8s %10s %10s\n", "gbak -c (best)", gbakC, "1.00", "", "-");
    std::printf("%-34s %8.2f %8.2f %10s %10.1f\n", "restaurar-banco, fresh database", novo.segundos,
                novo.segundos / gbakC, "", novo.memoria);
    std::printf("%-34s %8.2f %8.2f %10s %10.1f\n", "restaurar-banco, over the full one", sobre.segundos,
                sobre.segundos / gbakC, "", sobre.memoria);
    std::printf("best of %d rounds each, taken in turns; goals: copy within 1.5x gbak -b, restore within 3x gbak -c; "
                "memory independent of the table sizes\n",
                rodadas);
    std::printf("\nsteps of the best restores (seconds): %-20s %8s %8s\n", "", "fresh", "full");
    for (size_t i = 0; i < std::max(novo.fases.size(), sobre.fases.size()); ++i) {
        const QString nome = i < novo.fases.size() ? novo.fases[i].nome : sobre.fases[i].nome;
        std::printf("  %s %8.2f %8.2f\n", qPrintable(nome.leftJustified(56)), i < novo.fases.size() ? novo.fases[i].segundos : 0.0,
                    i < sobre.fases.size() ? sobre.fases[i].segundos : 0.0);
    }
    return 0;
}
