// vireo-cli importar-cep: loads the postal table (and the municipality table) of a register
// database from text files, all or nothing.
#include "Cli.h"
#include "CliConnection.h"

#include "vireo/cep/ErroImportacao.h"
#include "vireo/cep/ImportacaoCep.h"
#include "vireo/db/Database.h"

#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace vireo::cli;
using vireo::cep::ImportacaoCep;

namespace {

// How many bad lines are listed before the rest are only counted.
constexpr int kRecusasListadas = 200;

// Opens the database, runs the import and turns its result into messages and an exit code. Refused
// lines go to the error stream and the summary to standard output, so a script can keep them
// apart.
int run(const QStringList &args, Io &io)
{
    const Args a(args, kConnectionValues + QStringList{u"--municipios"_s},
                 kConnectionFlags + QStringList{u"--substituir"_s, u"--ignorar-erros"_s});
    a.expectPositional(2, 2);

    vireo::db::Database db = openDatabase(connectionParams(a.positional().at(0), a, io));

    ImportacaoCep::Opcoes opcoes;
    opcoes.substituir = a.has(u"--substituir"_s);
    opcoes.ignorarErros = a.has(u"--ignorar-erros"_s);

    ImportacaoCep importacao(db);
    // Progress only where someone watches it.
    const bool terminal = isatty(fileno(stderr)) != 0;
    // No real percentage equals -1, so the first report is drawn even when it is 0%.
    int ultimo = -1;
    if (terminal) {
        // The callback holds references to ultimo and io, which is sound because importa is
        // called, and returns, within this function.
        importacao.setProgresso([&](qint64 lidos, qint64 total) {
            // Multiplying first keeps the fraction that integer division would lose: 250 of 1000
            // gives 25. A total of zero counts as 100 and avoids a division by zero.
            const int pct = total > 0 ? int(lidos * 100 / total) : 100;
            // Redraws only when the whole percentage changes, so a large file does not flood the
            // terminal; the carriage return overwrites the previous figure.
            if (pct != ultimo) {
                ultimo = pct;
                io.err << "\rImportando... " << pct << '%';
                io.err.flush();
            }
            return true;
        });
    }
    QElapsedTimer relogio;
    relogio.start();
    ImportacaoCep::Resultado r;
    try {
        r = importacao.importa(a.positional().at(1), a.value(u"--municipios"_s), opcoes);
    } catch (const vireo::cep::ErroImportacao &e) {
        // Ends the progress line, or the error message would continue on it.
        if (terminal)
            io.err << '\n';
        throw Failed(e.message());
    }
    if (terminal)
        io.err << '\n';

    int listadas = 0;
    for (const ImportacaoCep::Recusa &x : r.recusas) {
        if (++listadas > kRecusasListadas)
            break;
        io.err << x.arquivo << ", linha " << x.linha << ": " << x.motivo << '\n';
    }
    if (int(r.recusas.size()) > kRecusasListadas)
        io.err << "... e mais " << (r.recusas.size() - kRecusasListadas) << " linhas com erro.\n";

    // Tested before gravado, so that this case gets its own text and not the advice to use
    // --ignorar-erros.
    if (r.nadaAproveitado) {
        io.err << ImportacaoCep::textoNadaAproveitado() << '\n';
        return Failure;
    }
    if (!r.gravado) {
        io.err << u"Nada foi gravado: %1 linha(s) com erro. A tabela de CEP continua como estava; "
                   "corrija o arquivo ou use --ignorar-erros para gravar as demais linhas."_s
                      .arg(r.recusas.size())
               << '\n';
        return Failure;
    }
    // The time is converted from milliseconds and shown with one decimal: 2345 ms is written as
    // 2.3.
    io.out << u"%1 CEP(s) e %2 município(s) gravados (arquivo em %3) em %4 s."_s
                  .arg(r.ceps)
                  .arg(r.municipios)
                  .arg(r.codificacao)
                  .arg(relogio.elapsed() / 1000.0, 0, 'f', 1)
           << '\n';
    // Refusals that reach this point did not stop the writing; they are the lines left out of it.
    if (!r.recusas.empty())
        io.out << u"%1 linha(s) com erro ignorada(s)."_s.arg(r.recusas.size()) << '\n';
    io.out << u"Tabela CEP atualizada em: %1"_s.arg(r.data.toString(u"dd/MM/yyyy"_s)) << '\n';
    return Ok;
}

const bool registered = registerCommand({
    u"importar-cep"_s,
    u"Carrega a tabela de CEP (e a de municípios) de um arquivo de texto"_s,
    u"Uso: vireo-cli importar-cep BANCO ARQUIVO [--municipios ARQUIVO] [--substituir]\n"
     "                             [--ignorar-erros] [--usuario NOME] [--senha-stdin]\n"
     "                             [--configuracao ARQUIVO]\n\n"
     "Grava os CEPs de ARQUIVO em TAB_CEP numa só transação e marca a data do dia\n"
     "como a da atualização da tabela (DT_ATU_CEP).\n"
     "  --substituir     esvazia a tabela antes (sem ela, os CEPs são acrescentados ou\n"
     "                   atualizados)\n"
     "  --ignorar-erros  grava as linhas boas e lista as com erro; sem ela, uma linha com\n"
     "                   erro faz que nada seja gravado\n"
     "  --municipios     arquivo de municípios (TAB_MUNI)\n"
     "Num terminal, o andamento é mostrado em percentual.\n\n"_s
        + kConnectionHelp + u"\n\n"_s + ImportacaoCep::leiaute(),
    run,
});

} // namespace
