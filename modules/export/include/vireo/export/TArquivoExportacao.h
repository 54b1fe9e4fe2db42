#pragma once

#include "vireo/db/Value.h"
#include "vireo/export/FonteHabitese.h"
#include "vireo/export/rCampos.h"

#include <QDateTime>
#include <QString>

#include <functional>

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

    explicit TArquivoExportacao(QIODevice &saida);

    // momento: when the run began; ano and mes: the month of reference.
    void GravaHeader(QString &erro, const Registro &prefeitura, const QDateTime &momento, int ano, int mes, bool temObras,
                     const QString &versaoSistema);
    void GravaReg2(QString &erro, const Registro &obra);
    // The work's certificate line when it has a certificate; returns the lines written (0 or 1).
    int GravaReg3(QString &erro, const Registro &obra, FonteHabitese &habiteses);
    void GravaFechamento(QString &erro, int qtLinhas);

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
    void gravaLinha(const QString &linha);

    QIODevice &m_saida;
    int m_linhas = 0;
};

} // namespace vireo::exportacao
