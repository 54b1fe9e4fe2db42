#pragma once

#include "vireo/db/Value.h"
#include "vireo/export/FonteHabitese.h"
#include "vireo/export/rCampos.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

namespace vireo::exportacao {

// Writes the lines of the export file into an open device: Windows-1252 bytes, each line
// ended by CR LF. Each step sets erro, before it writes, to the text that describes its
// failure and clears it once its line is written. Failures raise (ErroGravacao for the
// device or a number field whose value is not a number, the data layer's errors for the
// database) and the caller shows the pending text.
class TArquivoExportacao
{
public:
    // A record read by column name: the city hall, a row of the export list.
    using Registro = std::function<db::Value(const QString &campo)>;

    // lote: bytes of whole lines gathered before they go to the device, so that a long file
    // is not a system call per line (0: each line at once). The closing line and Descarrega()
    // send what is gathered.
    explicit TArquivoExportacao(QIODevice &saida, qsizetype lote = 0);

    // momento: when the run began; ano and mes: the month of reference.
    void GravaHeader(QString &erro, const Registro &prefeitura, const QDateTime &momento, int ano, int mes, bool temObras,
                     const QString &versaoSistema);
    void GravaReg2(QString &erro, const Registro &obra);
    // The same line from a row of a statement: colunas, from ColunasReg2, holds the row's
    // column of the work's key and of each field, found once for every row.
    void GravaReg2(QString &erro, const db::Row &linha, const std::vector<int> &colunas);
    // indice gives a column's place in the row by its name, -1 when absent (which raises).
    static std::vector<int> ColunasReg2(const std::function<int(const QString &coluna)> &indice);
    // The work's certificate line when it has a certificate; returns the lines written (0 or 1).
    int GravaReg3(QString &erro, const Registro &obra, FonteHabitese &habiteses);
    void GravaFechamento(QString &erro, int qtLinhas);
    // Sends the lines gathered so far to the device; a failure sets erro to the text of the
    // first line that did not reach it.
    void Descarrega(QString &erro);

    // Lines written so far.
    int linhas() const { return m_linhas; }

    // One field formatted to exactly its width.
    static QString TrataReg(const db::Value &valor, const rCampos &campo);
    // "street#$number#$complement" fitted into largura, keeping number and complement whole.
    static QString AjustaEndereco(const QString &texto, int largura);
    // The city hall's CNPJ, ".", and the moment as YYYYMMDDHHMMSS.
    static QString NomeArquivo(const QString &idPrefeitura, const QDateTime &momento);
    // Capitals of the letters "a" to "z"; every other character is kept.
    static QString Maiusculas(const QString &texto);

private:
    // Ends m_bytes with the line's end and writes it, or gathers it into the batch with erro,
    // its failure text.
    void gravaLinha(QString &erro);
    void descarrega();
    void envia(const QByteArray &bytes);

    struct FimDeLinha
    {
        qsizetype fim; // where the line ends in the batch
        QString erro;
    };

    QIODevice &m_saida;
    QByteArray m_bytes; // the line being formatted
    QByteArray m_lote;  // whole lines not yet sent
    std::vector<FimDeLinha> m_fimDasLinhas;
    qsizetype m_tamanhoLote = 0;
    qsizetype m_enviados = 0; // bytes of the last write that reached the device
    QString m_erroDoLote;
    int m_linhas = 0;
};

} // namespace vireo::exportacao
