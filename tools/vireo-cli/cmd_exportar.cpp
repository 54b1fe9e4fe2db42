// vireo-cli exportar: writes the monthly export file of a register database, settles the
// works' export marks and, when asked, hands the file to the transmitter.
#include "Cli.h"
#include "CliConnection.h"

#include "vireo/db/Database.h"
#include "vireo/export/TExportacao.h"

#include "qor/Clipper.h"

#include <QDir>

using namespace Qt::StringLiterals;

using namespace vireo::cli;
using vireo::exportacao::TExportacao;
using vireo::exportacao::TResultadoExportacao;

namespace {

int numero(const Args &a, const QString &opcao, int minimo, int maximo, int digitos)
{
    const QString texto = a.value(opcao).trimmed();
    if (texto.isEmpty())
        throw UsageError(u"Falta a opção %1."_s.arg(opcao));
    const int n = qor::Val(texto);
    if (texto.size() > digitos || n < minimo || n > maximo)
        throw UsageError(u"Valor inválido para %1: %2"_s.arg(opcao, texto));
    return n;
}

// The program's messages break lines with CR.
QString linhas(QString texto) { return texto.replace(u'\r', u'\n'); }

int run(const QStringList &args, Io &io)
{
    const Args a(args,
                 kConnectionValues + QStringList{u"--mes"_s, u"--ano"_s, u"--diretorio"_s},
                 kConnectionFlags + QStringList{u"--transmitir"_s});
    a.expectPositional(1, 1);
    const int mes = numero(a, u"--mes"_s, 1, 12, 2);
    const int ano = numero(a, u"--ano"_s, 1900, 9999, 4);
    if (!a.has(u"--diretorio"_s))
        throw UsageError(u"Falta a opção --diretorio."_s);
    QString diretorio = a.value(u"--diretorio"_s);
    if (const QString m = TExportacao::ValidaDiretorio(diretorio); !m.isEmpty())
        throw Failed(m);
    // The full path, as the output promises and the transmitter (run from its own folder) needs.
    diretorio = QDir::toNativeSeparators(QDir::cleanPath(QDir(diretorio).absolutePath())) + QDir::separator();

    vireo::db::Database db = openDatabase(connectionParams(a.positional().constFirst(), a, io));

    TExportacao exportacao(db);
    const TResultadoExportacao r = exportacao.ProcessaExportacao(diretorio, mes, ano);
    // The run has settled its works' marks, on success and on failure.
    if (!r.erroMarcas.isEmpty())
        io.err << r.erroMarcas << '\n' << r.detalheMarcas << '\n';
    if (!r.sucesso) {
        io.err << linhas(r.mensagem) << '\n';
        if (!r.detalhe.isEmpty())
            io.err << r.detalhe << '\n';
        return Failure;
    }
    io.out << r.arquivo << '\n';
    io.out.flush();

    int saida = r.erroMarcas.isEmpty() ? int(Ok) : int(Failure);
    if (a.has(u"--transmitir"_s)) {
        // No one to ask for the transmitter here: a missing one is reported instead.
        QString programa;
        switch (TExportacao::Transmite(r.arquivo, &programa)) {
        case TExportacao::Transmissao::Executada:
            break;
        case TExportacao::Transmissao::ProgramaAusente:
            io.err << u"Programa de transmissão não encontrado: %1"_s.arg(programa) << '\n';
            saida = Failure;
            break;
        case TExportacao::Transmissao::CaminhoRecusado:
            io.err << TExportacao::MensagemTransmissao(TExportacao::Transmissao::CaminhoRecusado, r.arquivo) << '\n';
            saida = Failure;
            break;
        }
    }
    return saida;
}

const bool registered = registerCommand({
    u"exportar"_s,
    u"Gera o arquivo mensal de obras para o KELM"_s,
    u"Uso: vireo-cli exportar BANCO --mes MM --ano AAAA --diretorio DIR [--transmitir]\n"
     "                         [--usuario NOME] [--senha-stdin] [--configuracao ARQUIVO]\n\n"
     "Grava em DIR o arquivo das obras com alvará atualizadas no mês ou com o último\n"
     "habite-se datado no mês, escreve o caminho completo do arquivo e marca as obras\n"
     "exportadas como transmitidas (\"S\"; \"N\" quando a geração falha).\n"
     "--transmitir inicia \"VireoNet.exe\" da pasta do transmissor (Vireo.INI, [NET] PATH)\n"
     "com o arquivo e espera que termine; sem o programa, avisa e sai com código 1.\n\n"_s
        + kConnectionHelp,
    run,
});

} // namespace
