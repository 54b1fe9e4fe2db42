#pragma once

#include "vireo/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

namespace vireo::cep {

using namespace Qt::StringLiterals;

// Loads the postal table (TAB_CEP) and, when given, the municipality table (TAB_MUNI) from
// text files in the layout of leiaute(): everything in one transaction, then the item
// DT_ATU_CEP of VIREO_INI set to the day's date. A bad line is reported with its number and
// reason; unless bad lines are to be skipped, one bad line leaves the tables as they were.
class ImportacaoCep
{
public:
    struct Opcoes
    {
        bool substituir = false;   // empty the tables first (else codes are added or updated)
        bool ignorarErros = false; // skip bad lines and load the rest
    };
    struct Recusa
    {
        QString arquivo;
        qint64 linha = 0; // 1-based
        QString motivo;
    };
    struct Resultado
    {
        bool gravado = false;   // committed
        bool cancelado = false; // stopped through the progress callback
        bool nadaAproveitado = false; // every line refused: nothing to write even ignoring them
        qint64 ceps = 0;        // postal codes written (or that would have been)
        qint64 municipios = 0;
        std::vector<Recusa> recusas;
        QString codificacao;    // of the postal-code file: "UTF-8" or "Latin-1"
        QDate data;             // what DT_ATU_CEP was set to
    };
    // Bytes read so far and in all; returning false stops the import (nothing is written).
    using Progresso = std::function<bool(qint64 lidos, qint64 total)>;

    explicit ImportacaoCep(db::Database &db);
    // What the user is told, above the refused lines, when none could be used.
    static QString textoNadaAproveitado();
    void setProgresso(Progresso progresso) { m_progresso = std::move(progresso); }
    // The day written to DT_ATU_CEP (today unless set).
    void setData(const QDate &data) { m_data = data; }

    // arquivoMunicipios may be empty; the postal file may hold a [TAB_MUNI] section as well.
    // Raises ErroImportacao when a file cannot be read or holds nothing to load, and passes
    // database errors on; the tables are unchanged then.
    Resultado importa(const QString &arquivoCep, const QString &arquivoMunicipios, const Opcoes &opcoes);

    // The layout, as the command's help and the README show it.
    static QString leiaute();
    static QString itemData() { return u"DT_ATU_CEP"_s; }

    // The reason a line's fields are refused (empty when accepted); the fields come trimmed
    // and are normalised in place (a code written "NNNNN-NNN" loses its hyphen).
    static QString criticaCep(QStringList &campos);
    static QString criticaMunicipio(QStringList &campos);
    // "UTF-8" when the device's bytes are all valid UTF-8, else "Latin-1"; the device is
    // read to its end and put back at its start.
    static QString detectaCodificacao(QIODevice &arquivo);
    // One line of the file as text: UTF-8, or Latin-1 with the code page's printable
    // characters in 0x80-0x9F (files written on Windows use them for quotes and dashes).
    static QString decodifica(const QByteArray &linha, bool utf8);

private:
    class Carga;
    db::Database &m_db;
    Progresso m_progresso;
    QDate m_data;
};

} // namespace vireo::cep
