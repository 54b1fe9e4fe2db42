/*
 * Fills an HTML template with the data of one printed document and saves the result beside it.
 * SubstituiTags runs the whole path: the database row becomes a map from column alias to value,
 * the template is decoded and split into lines, and each marker between "<#" and ">" is replaced
 * by the text computed for its name. A value that cannot be produced prints as "?" and the
 * document goes on, while a template that cannot be read or a copy that cannot be written throws.
 * The output keeps the template's encoding and byte order mark, but its line ends become CR LF.
 */
#include "vireo/registration/PreencheGabarito.h"

#include "qor/CodePages.h"
#include "vireo/Error.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/os/FileProblem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <exception>

using namespace Qt::StringLiterals;

namespace vireo::registration {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// An edit mask of '9' positions and literals, for a value held without its literals; missing
// positions are blanks.
QString aplicaMascara(const QString &valor, const QString &mascara)
{
    // "01310100" under "99999-999" gives "01310-100"; characters beyond the last '9' are dropped.
    QString out;
    int i = 0;
    for (QChar m : mascara) {
        if (m == u'9')
            out += i < valor.size() ? valor.at(i++) : u' ';
        else
            out += m;
    }
    return out;
}

// Only the first character is compared. A value that matches no code is returned escaped, so an
// unknown code prints as it is stored.
QString decodifica(const QString &valor, std::initializer_list<std::pair<QChar, const char16_t *>> codigos)
{
    if (!valor.isEmpty()) {
        for (const auto &[codigo, texto] : codigos) {
            if (valor.at(0) == codigo)
                return QString::fromUtf16(texto);
        }
    }
    return valor.toHtmlEscaped();
}

// A byte order mark or a charset declared in a meta tag counts as UTF-8. Reading the bytes as
// Latin-1 for the search cannot fail, since each byte maps to one character.
bool ehUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith(kBom))
        return true;
    static const QRegularExpression charset(u"<meta[^>]*charset\\s*=\\s*[\"']?\\s*utf-?8"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(bytes)).hasMatch();
}

} // namespace

DadosDocumento DadosDocumento::le(db::Database &db, const QString &proprietario, const db::Value &obra,
                                  const QString &habitese)
{
    QString sql = u"SELECT * FROM V_DADOS_IMPRESSAO WHERE (IDENTIFICACAO_PROPRIETARIO = ?) AND (IDENTIFICACAO_OBRA = ?)"_s;
    std::vector<db::Value> params{proprietario, obra};
    // The extra condition and its parameter are added together, because the values are matched to
    // the question marks by position.
    if (!habitese.isEmpty()) {
        sql += u" AND (NUMERO_HABITESE = ?)"_s;
        params.push_back(habitese);
    }
    return db.autoRun([&](db::Transaction &t) {
        db::Statement st = db.prepare(t, sql);
        st.setParams(params);
        st.execute(t);
        const bool temLinha = st.fetch();
        DadosDocumento d;
        // Columns are entered even when no row was found, as nulls. Their markers then print
        // blank, or as zero for areas, instead of the "?" of an unknown name.
        for (int i = 0; i < st.columnCount(); ++i)
            d.colunas.insert(st.columns().at(i).alias, temLinha ? st.value(i) : db::null());
        st.closeCursor();
        return d;
    });
}

PreencheGabarito::PreencheGabarito(DadosDocumento dados, QDateTime agora, db::FormatSettings formatos)
    : m_dados(std::move(dados)), m_agora(std::move(agora)), m_formatos(std::move(formatos))
{
}

// Upper-casing makes markers case-insensitive, and it means a column is found only if its alias in
// the map is upper case.
QString PreencheGabarito::valor(const QString &nome) const
{
    try {
        return valorDe(nome.toUpper());
    } catch (const std::exception &) {
        // A value that cannot be computed prints as "?", like an unknown marker.
        return u"?"_s;
    }
}

// An invalid date, such as one converted from a null column, prints as nothing. The three separate
// calls keep the connecting words out of the format strings.
QString PreencheGabarito::extenso(const QDateTime &data) const
{
    if (!data.isValid())
        return QString();
    return m_formatos.formatDateTime(data, u"dd"_s) + u" de "_s + m_formatos.formatDateTime(data, u"mmmm"_s)
        + u" de "_s + m_formatos.formatDateTime(data, u"yyyy"_s);
}

// A null or absent column counts as zero, so an area prints a number rather than a blank.
QString PreencheGabarito::area(const QString &coluna) const
{
    const db::Value v = m_dados.colunas.value(coluna);
    return m_formatos.formatFloat(db::isNull(v) ? 0.0 : v.toDouble(), u"#,##0.00"_s);
}

QString PreencheGabarito::valorDe(const QString &nome) const
{
    // Computed names are tested before the column map, so they need no column of that name and
    // would win over one.
    if (nome == u"HORA")
        return m_formatos.formatDateTime(m_agora, u"hh:nn"_s);
    if (nome == u"DATA_ABREVIADA")
        return m_formatos.formatDateTime(m_agora, u"dd/mm/yyyy"_s);
    if (nome == u"DATA_EXTENSO")
        return extenso(m_agora);
    if (nome == u"DATA_ALVARA_EXTENSO")
        return extenso(m_dados.colunas.value(u"DATA_ALVARA"_s).toDateTime());
    if (nome == u"DATA_HABITESE_EXTENSO")
        return extenso(m_dados.colunas.value(u"DATA_HABITESE"_s).toDateTime());
    if (nome == u"AREA_TOTAL") {
        auto a = [&](const char16_t *c) {
            const db::Value v = m_dados.colunas.value(QString::fromUtf16(c));
            return db::isNull(v) ? 0.0 : v.toDouble();
        };
        // The renovated area is part of the existing one.
        const double total = a(u"AREA_EXISTENTE") + a(u"CONSTR_NOVA_AREA") + a(u"ACRESCIMO_AREA") - a(u"DEMOLICAO_AREA");
        return m_formatos.formatFloat(total, u"#,##0.00"_s);
    }

    const auto coluna = m_dados.colunas.constFind(nome);
    if (coluna == m_dados.colunas.constEnd())
        return u"?"_s;
    const db::Value v = coluna.value();
    const QString texto = db::isNull(v) ? QString() : v.toString();

    if (nome.endsWith(u"_TIPO_OCUPACAO"))
        return decodifica(texto, {{u'0', u"RESIDENCIAL"}, {u'1', u"COMERCIAL"}, {u'2', u"RESIDENCIAL E COMERCIAL"}});
    if (nome.endsWith(u"_TIPO_CONSTRUCAO"))
        return decodifica(texto, {{u'0', u"ALVENARIA"}, {u'1', u"MADEIRA"}, {u'2', u"MISTA (ALVENARIA/MADEIRA)"}});
    if (nome == u"TIPO_HABITESE")
        return decodifica(texto, {{u'P', u"PARCIAL"}, {u'T', u"TOTAL"}});
    if (nome == u"TIPO_PROPRIETARIO" || nome == u"TIPO_CONSTRUTOR")
        return decodifica(texto, {{u'1', u"CNPJ"}, {u'3', u"CPF"}});
    if (nome == u"IDENTIFICACAO_PROPRIETARIO" || nome == u"IDENT_CONSTRUTOR" || nome == u"IDENTIFICACAO_PREFEITURA") {
        // The length alone picks the mask: 11 characters such as "12345678901" print as
        // "123.456.789-01", and any other length but 14 prints as stored.
        if (texto.size() == 14)
            return aplicaMascara(texto, u"99.999.999/9999-99"_s).toHtmlEscaped();
        if (texto.size() == 11)
            return aplicaMascara(texto, u"999.999.999-99"_s).toHtmlEscaped();
        return texto.toHtmlEscaped();
    }
    if (nome == u"ESPECIFICACAO_OBRA" || nome == u"OBSERVACAO_OBRA" || nome == u"OBSERVACAO_HABITESE") {
        // Escaping has to come first; done later it would also escape the markup inserted below.
        QString memo = texto.toHtmlEscaped();
        memo.replace(u"  "_s, u" &nbsp"_s);
        // The memo control stores "\n"; older rows hold "\r\n".
        memo.replace(u"\r\n"_s, u"<BR>"_s).replace(u'\r', u"<BR>"_s).replace(u'\n', u"<BR>"_s);
        return memo;
    }
    // This test matches the text anywhere in the name, so columns needing other treatment must be
    // handled above it. It also precedes the null check, which is why a null area still prints as
    // zero.
    if (nome.contains(u"AREA"))
        return area(nome);
    if (nome.startsWith(u"CEP_"))
        return texto.isEmpty() ? QString() : aplicaMascara(texto, u"99999-999"_s).toHtmlEscaped();

    if (db::isNull(v))
        return QString();
    switch (v.typeId()) {
    // Dates and doubles follow the format settings; other types use their plain text, escaped for
    // HTML.
    case QMetaType::QDateTime:
        return m_formatos.formatDateTime(v.toDateTime());
    case QMetaType::Double:
        return m_formatos.formatFloat(v.toDouble());
    default:
        return texto.toHtmlEscaped();
    }
}

QString PreencheGabarito::substituiLinha(QString linha) const
{
    // Markers whose brackets are HTML-escaped are first turned into the plain form, so the single
    // scan below serves both. The lazy match stops at the first closing bracket, keeping two
    // markers on one line apart.
    static const QRegularExpression escapado(u"&lt;#(.*?)&gt;"_s);
    linha.replace(escapado, u"<#\\1>"_s);
    // Values are remembered for this line only, so a marker repeated in the line is computed once.
    QHash<QString, QString> feitos;
    qsizetype de = 0;
    for (;;) {
        const qsizetype inicio = linha.indexOf(u"<#"_s, de);
        if (inicio < 0)
            break;
        const qsizetype fim = linha.indexOf(u'>', inicio + 2);
        if (fim < 0)
            break; // no closing '>': the rest of the line stays as it is
        const QString nome = linha.mid(inicio + 2, fim - inicio - 2);
        auto feito = feitos.constFind(nome);
        if (feito == feitos.constEnd())
            feito = feitos.insert(nome, valor(nome));
        linha.replace(inicio, fim - inicio + 1, feito.value());
        // The scan resumes after the inserted text: a five-character value placed at 10 continues
        // at 15. A value that itself contains "<#" is therefore not expanded again.
        de = inicio + feito.value().size();
    }
    return linha;
}

// "alvara.htm" gives "alvara.htm.Copy.htm". The name is fixed per template, so each run replaces
// the previous document.
QString PreencheGabarito::caminhoCopia(const QString &gabarito) { return gabarito + u".Copy.htm"_s; }

QString PreencheGabarito::preenche(const QString &gabarito) const
{
    QFile entrada(gabarito);
    if (!entrada.open(QIODevice::ReadOnly))
        throw Error(u"Não foi possível ler o gabarito %1: %2."_s.arg(
            QDir::toNativeSeparators(gabarito), os::describeFileProblem(gabarito, os::FileAccess::Read, entrada.errorString())));
    QByteArray bytes = entrada.readAll();
    entrada.close();

    const bool bom = bytes.startsWith(kBom);
    const bool utf8 = ehUtf8(bytes);
    // Left in place, the mark would decode as a character at the start of the first line; it is
    // written back before the text below.
    if (bom)
        bytes.remove(0, kBom.size());
    const QString texto = utf8 ? QString::fromUtf8(bytes) : qor::fromWindows1252(bytes);

    static const QRegularExpression fimDeLinha(u"\r\n|\r|\n"_s);
    // Substitution works line by line, so a marker must open and close on the same line.
    QStringList linhas = texto.split(fimDeLinha);
    // A last line end gives no line of its own.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();

    QString saida;
    for (const QString &l : std::as_const(linhas))
        saida += substituiLinha(l) + u"\r\n"_s;

    const QString copia = caminhoCopia(gabarito);
    // The system's words name the temporary file and are English: the reason comes from the
    // copy's path and its folder.
    const auto falhou = [&](const QFileDevice &f) {
        return Error(u"Não foi possível gravar o documento %1: %2.\rO documento é preparado na pasta do gabarito "
                     u"(%3): ela deve permitir gravação."_s.arg(
                         QDir::toNativeSeparators(copia),
                         os::describeFileProblem(copia, os::FileAccess::Write, f.errorString()),
                         QDir::toNativeSeparators(QFileInfo(copia).absolutePath())));
    };
    // QSaveFile writes to a temporary file and replaces the copy only on commit, so a failure
    // leaves an earlier copy untouched. Write errors also make commit fail, which is why the
    // writes are not checked one by one.
    QSaveFile arquivo(copia);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw falhou(arquivo);
    if (bom)
        arquivo.write(kBom);
    arquivo.write(utf8 ? saida.toUtf8() : qor::toWindows1252(saida));
    if (!arquivo.commit())
        throw falhou(arquivo);
    return copia;
}

QString SubstituiTags(db::Database &db, const QString &gabarito, const QString &proprietario, const db::Value &obra,
                      const QString &habitese)
{
    return PreencheGabarito(DadosDocumento::le(db, proprietario, obra, habitese)).preenche(gabarito);
}

} // namespace vireo::registration
