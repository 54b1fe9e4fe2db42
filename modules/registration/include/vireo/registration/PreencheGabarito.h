#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/db/Value.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace vireo::registration {

// The data of one document: the first row of V_DADOS_IMPRESSAO for a work (and certificate),
// by column name. Without a row every column is there with a null value, so its marker prints
// empty (areas 0,00) instead of "?".
struct DadosDocumento
{
    QHash<QString, db::Value> colunas;

    // The owner and the work go in as parameters; an empty certificate number means any.
    static DadosDocumento le(db::Database &db, const QString &proprietario, const db::Value &obra,
                             const QString &habitese = QString());
};

// Fills a document template: an HTML file in which "<#NOME>" markers stand for the data of a
// work. Values are HTML-escaped, since the page runs scripts and a name typed as "<script>"
// must print as text.
class PreencheGabarito
{
public:
    explicit PreencheGabarito(DadosDocumento dados, QDateTime agora = QDateTime::currentDateTime(),
                              db::FormatSettings formatos = db::FormatSettings::current());

    // The text that replaces a marker's name; "?" for a name that is neither a column nor one
    // of the computed markers, or whose value cannot be computed.
    QString valor(const QString &nome) const;
    // A line with its markers replaced. A marker written escaped by an HTML editor
    // ("&lt;#NOME&gt;") counts as one; a "<#" without its ">" is left as it stands.
    QString substituiLinha(QString linha) const;

    // The working copy of a template: beside it, so that relative pictures and style sheets
    // keep working.
    static QString caminhoCopia(const QString &gabarito);
    // Reads the template (Windows-1252, or UTF-8 when it has a byte-order mark or declares
    // utf-8), writes the filled copy in the same encoding with CR LF line ends, and returns the
    // copy's path. Throws vireo::Error when a file cannot be read or written.
    QString preenche(const QString &gabarito) const;

private:
    QString valorDe(const QString &nome) const;
    QString extenso(const QDateTime &data) const;
    QString area(const QString &coluna) const;

    DadosDocumento m_dados;
    QDateTime m_agora;
    db::FormatSettings m_formatos;
};

// Fills the template for a work: its data, then its copy. Returns the copy's path.
QString SubstituiTags(db::Database &db, const QString &gabarito, const QString &proprietario, const db::Value &obra,
                      const QString &habitese);

} // namespace vireo::registration
