#pragma once

#include "vireo/db/Database.h"
#include "vireo/domain/Paths.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vireo::exportacao {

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
    int obras = 0;     // work lines written
    int habiteses = 0; // certificate lines written
};

// The monthly export run without its window: writes the file of the works of a month and
// keeps the works' export marks (OBRA.IN_TRANSMITIDO): "G" while a run writes them, then
// "S" or "N" through AcertaInTransmitido. Works on the given database, or on the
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
    // certificate is dated in it; one row per link of work and owner, by work and owner.
    static QString SqlListaObras(const QString &colunas = QStringLiteral("*"), bool ordenada = true);
    static QString SqlPrefeitura();

    // Checks and completes the typed directory (trimmed, with a final separator). Empty when
    // it can be used, else the message.
    static QString ValidaDiretorio(QString &diretorio);

    // The version text of the header; by default the running program's (VersaoDoPrograma).
    void setVersaoSistema(const QString &versao) { m_versao = versao; }
    static QString VersaoDoPrograma();
    // Called after each work is written, with the works written and the works listed.
    void setProgresso(std::function<void(int feitas, int total)> progresso) { m_progresso = std::move(progresso); }

    // Writes the file of the month into the directory. Each work written is marked "G". On
    // failure the unfinished file is deleted. The marks are settled afterwards by
    // AcertaInTransmitido, whatever the result.
    TResultadoExportacao ProcessaExportacao(const QString &diretorio, int mes, int ano);
    // Every work marked "G" (by this run or one that was interrupted) takes the flag. Empty
    // when done, else the message (and in detalhe what the database said).
    QString AcertaInTransmitido(const QString &flag, QString *detalhe = nullptr);

    static QString MensagemSucesso(const QString &nomeArquivo, const QString &diretorio);
    static QString PerguntaTransmissao();

    enum class Transmissao {
        Executada,       // the transmitter ran with the file and has ended
        ProgramaAusente, // no "VireoNet.exe" in the transmitter's folder: nothing was started
        CaminhoRecusado, // a double quote in a path would break the command line
    };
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
};

} // namespace vireo::exportacao
