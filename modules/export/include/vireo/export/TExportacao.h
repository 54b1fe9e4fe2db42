#pragma once

#include "vireo/db/Database.h"
#include "vireo/domain/Paths.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vireo::exportacao {

using namespace Qt::StringLiterals;

// What a run did.
struct TResultadoExportacao
{
    bool sucesso = false;
    QString diretorio;   // with its final separator
    QString nomeArquivo; // the file's name
    QString arquivo;     // diretorio + nomeArquivo
    // On success the success message; on failure the text of the step that failed.
    QString mensagem;
    // On failure, what the database or the file system said.
    QString detalhe;
    // Set when the run's marks could not be settled (the file, when complete, stays): the
    // message, and what the database said. The works keep the marks they had before.
    QString erroMarcas;
    QString detalheMarcas;
    int obras = 0;     // work lines written
    int habiteses = 0; // certificate lines written
    // Where the run's time went, in milliseconds (for the benchmark).
    struct Tempos
    {
        double lista = 0;     // the list statement, executed and read whole
        double arquivo = 0;   // formatting and writing the lines
        double marcas = 0;    // the works' marks
        double disco = 0;     // the file flushed to the disk, closed and renamed
        double conclusao = 0; // the marks settled and the commit
    } tempos;
};

// The monthly export run without its window: writes the file of the works of a month and
// keeps the works' export marks (OBRA.IN_TRANSMITIDO). A run marks the works it writes inside
// a transaction of its own, so no other workstation sees or settles them until the run has
// settled them itself: "S" once the file is complete and closed, "N" when it failed. A "G"
// that an interrupted run of an older program left is settled with them. A second run that
// meets works a run in progress holds fails at once. Works on the given database, or on the
// application's open one.
class TExportacao
{
public:
    TExportacao();
    explicit TExportacao(const db::Database &db);

    // The month's bounds for :DT_INICIO and :DT_FIM: its first day at midnight and the first
    // day of the next month at midnight, which the list excludes.
    static QDateTime InicioDoPeriodo(int mes, int ano);
    static QDateTime FimDoPeriodo(int mes, int ano);
    // The export list: works with a permit number, updated in the period or whose latest
    // certificate (the highest key) is dated in it; one row per link of work and owner, by
    // work and owner. The works of the period are found by the indexes of the work's and of
    // the certificate's dates; the view's columns are those of V_dados_exportacao, and juncao
    // joins more tables to it.
    static QString SqlListaObras(const QString &colunas = u"V_dados_exportacao.*"_s, bool ordenada = true,
                                 const QString &juncao = QString());
    // The run's list: the rows of SqlListaObras with the work's key and the columns of a work
    // line (each defined as the view defines it), in the same order.
    static QString SqlLinhasDaExportacao();
    // The works of the period, a derived table PERIODO of ID_OBRA, each work once.
    static QString SqlObrasDoPeriodo();
    static QString SqlPrefeitura();
    // The month the view starts on (its first day): the month before today's, which in
    // January is December of the year before.
    static QDate MesInicial(const QDate &hoje);
    // The years the view offers, newest first: from this year down to the year of the oldest
    // update (none: no work yet), and at least down to the starting month's year.
    static QList<int> AnosDaLista(const QDate &hoje, std::optional<int> anoMaisAntigo);

    // Checks and completes the typed directory (trimmed, with a final separator). Empty when
    // it can be used, else the message.
    static QString ValidaDiretorio(QString &diretorio);

    // The version text of the header; by default the running program's (VersaoDoPrograma).
    void setVersaoSistema(const QString &versao) { m_versao = versao; }
    static QString VersaoDoPrograma();
    // Called after each work is written, with the works written and the works listed.
    void setProgresso(std::function<void(int feitas, int total)> progresso) { m_progresso = std::move(progresso); }

    // The attachment a run of a large month works through: a Windows-1252 one to the same
    // database (db itself when it is one, or when no other can be had).
    static db::Database AnexoDaExportacao(const db::Database &db);
    // Works updated in a month from which a run opens that attachment: below them, opening it
    // (and the engine reading the tables' definitions again for it) costs more than the
    // translation it saves, and the run stays on the given attachment.
    static constexpr int ObrasParaAnexo = 2000;
    void setObrasParaAnexo(int obras) { m_obrasParaAnexo = obras; }
    // Writes the file of the month into the directory and settles the marks. On failure the
    // unfinished file is deleted.
    TResultadoExportacao ProcessaExportacao(const QString &diretorio, int mes, int ano);
    // Works marked per statement (the last statement of a run repeats its last key). The
    // engine compares every row an IN list finds with the whole list: its cost grows with the
    // square of the list's length, and 32 cost least on 10,000 works.
    static constexpr int ObrasPorMarca = 32;

    static QString MensagemSucesso(const QString &nomeArquivo, const QString &diretorio);
    static QString PerguntaTransmissao();
    // Refuses a run when the city hall has no CNPJ, which names the file.
    static QString MensagemSemPrefeitura();

    enum class Transmissao {
        Executada,       // the transmitter ran with the file and has ended
        ProgramaAusente, // no "VireoNet.exe" in the transmitter's folder: nothing was started
        CaminhoRecusado, // a double quote in a path would break the command line
    };
    // What to tell the user about a transmitter that was not run (programa: the program
    // looked for); empty when it ran.
    static QString MensagemTransmissao(Transmissao t, const QString &arquivo, const QString &programa = QString());
    // Starts "VireoNet.exe" of the transmitter's folder (VireoNetPath) with the file's full
    // path in double quotes and waits until it ends. programa receives the program's path.
    // When the program is not in its folder, escolha (if given; a window passes
    // VireoLib::EscolheArquivo) asks the user for it.
    static Transmissao Transmite(const QString &arquivo, QString *programa = nullptr,
                                 const domain::VireoLib::FileChooser &escolha = {});

private:
    db::Database m_db;
    std::optional<QString> m_versao;
    std::function<void(int, int)> m_progresso;
    int m_obrasParaAnexo = ObrasParaAnexo;
};

} // namespace vireo::exportacao
