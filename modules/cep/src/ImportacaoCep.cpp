/*
 * Imports semicolon-separated postal codes and municipalities into TAB_CEP and TAB_MUNI within a
 * single transaction. The entry method opens the input, recognises its encoding and feeds each
 * file line by line to a Carga, which checks every row, writes it and collects the refused ones
 * with their line numbers. The municipality file, when given, is read before the postal codes, but
 * section marks inside either file can switch the table. Only conclui commits; a stopped run, an
 * input with nothing usable, refusals that are not to be ignored, and an exception all leave
 * without reaching it.
 */
#include "vireo/cep/ImportacaoCep.h"

#include "vireo/cep/ErroImportacao.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/os/FileProblem.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace vireo::cep {

namespace {

// Compared case-sensitively, so "PR" passes and "pr" is refused as unknown.
const QStringList kUfs{
    u"AC"_s, u"AL"_s, u"AP"_s, u"AM"_s, u"BA"_s,
    u"CE"_s, u"DF"_s, u"ES"_s, u"GO"_s, u"MA"_s,
    u"MT"_s, u"MS"_s, u"MG"_s, u"PA"_s, u"PB"_s,
    u"PR"_s, u"PE"_s, u"PI"_s, u"RJ"_s, u"RN"_s,
    u"RS"_s, u"RO"_s, u"RR"_s, u"SC"_s, u"SP"_s,
    u"SE"_s, u"TO"_s};

// One field's rule. The length is counted in QString units, after the field was trimmed, and not
// in bytes of the file.
struct Coluna
{
    const char *nome;
    int tamanho;
    bool obrigatoria;
};
// The order is the contract: criticaCampos matches fields to rules by position, and gravaCep takes
// fields by the same indexes for the insert's parameters.
const Coluna kColunasCep[] = {{"NU_CEP", 8, true},        {"ID_TIPO_LOGR", 10, false}, {"TE_DESCRICAO_CEP", 70, false},
                              {"NM_BAIRRO", 60, false},   {"SG_UF", 2, true},          {"ID_MUNI_PREV", 5, true},
                              {"ID_PAF", 8, false}};
const Coluna kColunasMunicipio[] = {{"ID_MUNIC", 6, true}, {"NM_MUNIC", 30, true}};

// The code page's characters at 0x80-0x9F; 0 where it has none.
const char16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Whether the database's code page (WIN1252) holds the character.
bool cabeNoBanco(QChar c)
{
    // Works on the Unicode value, after decoding. The euro sign arrives as U+20AC and is found in
    // the table, while a leftover U+0081 matches no range and is refused. Control characters below
    // 0x20, tabs inside a field included, are refused too.
    const char16_t u = c.unicode();
    if (u < 0x20)
        return false;
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    for (char16_t k : kCp1252)
        if (k != 0 && k == u)
            return true;
    return false;
}

// Returns the first complaint found, or an empty string when the row is acceptable. The expected
// number of fields is the size of the rule table, deduced by the template, so adding a rule also
// changes the count demanded of each line.
template <std::size_t N>
QString criticaCampos(QStringList &campos, const Coluna (&colunas)[N])
{
    // A closing ";" adds an empty field: seven postal fields followed by one more separator count
    // as eight and are refused.
    if (campos.size() != int(N))
        return u"esperados %1 campos separados por \";\", encontrados %2"_s.arg(N).arg(campos.size());
    for (std::size_t i = 0; i < N; ++i) {
        const QString &v = campos[int(i)];
        const QString nome = QString::fromLatin1(colunas[i].nome);
        if (v.isEmpty() && colunas[i].obrigatoria)
            return u"%1 não informado"_s.arg(nome);
        if (v.size() > colunas[i].tamanho)
            return u"%1 com %2 caracteres (máximo %3)"_s.arg(nome).arg(v.size()).arg(colunas[i].tamanho);
        // The code is padded to four hexadecimal digits, so a U+0141 is reported as 0141. A
        // character outside the basic plane is reported by its first surrogate.
        for (QChar c : v)
            if (!cabeNoBanco(c))
                return u"%1 com um caractere que o banco não aceita (U+%2)"_s
                    .arg(nome)
                    .arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return {};
}

enum class Secao { Cep, Municipio };

// The mark must be the whole line, in upper or lower case; the caller has already trimmed it.
std::optional<Secao> marcaDeSecao(const QString &linha)
{
    if (linha.compare(u"[TAB_CEP]"_s, Qt::CaseInsensitive) == 0)
        return Secao::Cep;
    if (linha.compare(u"[TAB_MUNI]"_s, Qt::CaseInsensitive) == 0)
        return Secao::Municipio;
    return std::nullopt;
}

// Optional fields left blank are stored as NULL rather than as empty text.
db::Value ouNulo(const QString &s) { return s.isEmpty() ? db::null() : db::Value(s); }

} // namespace

// One run: the transaction, its statements and what was met so far.
class ImportacaoCep::Carga
{
public:
    // Starts the transaction and prepares the postal insert. When replacing, the table is emptied
    // first, so a plain INSERT is enough; otherwise a row with the same NU_CEP is updated. The
    // deletion belongs to the same transaction and becomes final only with the commit in conclui.
    Carga(db::Database &db, const Opcoes &opcoes, Progresso progresso, qint64 total)
        : m_db(db), m_opcoes(opcoes), m_progresso(std::move(progresso)), m_total(total), m_tr(db.startTransaction())
    {
        if (m_opcoes.substituir)
            m_tr.execute(u"DELETE FROM TAB_CEP"_s);
        const QString colunas = u"NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, "
                                 "ID_MUNI_PREV, ID_PAF"_s;
        m_insereCep = m_db.prepare(m_tr, (m_opcoes.substituir ? u"INSERT INTO TAB_CEP ("_s
                                                              : u"UPDATE OR INSERT INTO TAB_CEP ("_s)
                                             + colunas + u") VALUES (?, ?, ?, ?, ?, ?, ?)"_s
                                             + (m_opcoes.substituir ? QString() : u" MATCHING (NU_CEP)"_s));
    }

    Resultado resultado;

    // Reads one file; false when the import was stopped.
    bool le(QFile &arquivo, Secao inicial, bool utf8)
    {
        const QString nome = QFileInfo(arquivo.fileName()).fileName();
        Secao secao = inicial;
        bool inicioDeSecao = true;
        qint64 numero = 0;
        QByteArray bruta;
        while (!arquivo.atEnd()) {
            bruta = arquivo.readLine();
            ++numero;
            // Removed from the raw bytes, so the mark cannot end up in the first field or hide a
            // header, whichever decoding follows.
            if (numero == 1 && bruta.startsWith("\xEF\xBB\xBF"))
                bruta.remove(0, 3);
            if ((numero & 0x3FF) == 0 && !avisa(arquivo.pos()))
                return false;
            const QString linha = decodifica(bruta, utf8).trimmed();
            if (linha.isEmpty())
                continue;
            // A mark may appear at any point and as often as wanted. It also allows a header again
            // on the next line that is not blank.
            if (const auto s = marcaDeSecao(linha)) {
                secao = *s;
                inicioDeSecao = true;
                continue;
            }
            // Empty parts are kept, so "83005000;;;;PR;41250;" still gives seven fields with the
            // blanks in their places.
            QStringList campos = linha.split(u';');
            for (QString &c : campos)
                c = c.trimmed();
            // The flag falls on the first content line whether or not that line is a header. A
            // header further down is therefore treated as data and refused.
            if (inicioDeSecao) {
                inicioDeSecao = false;
                const QString cabecalho = secao == Secao::Cep ? u"NU_CEP"_s : u"ID_MUNIC"_s;
                if (campos.constFirst().compare(cabecalho, Qt::CaseInsensitive) == 0)
                    continue;
            }
            // The line number counts blank lines, marks and headers as well, so it matches what a
            // text editor shows.
            const QString motivo = secao == Secao::Cep ? gravaCep(campos) : gravaMunicipio(campos);
            if (!motivo.isEmpty())
                resultado.recusas.push_back({nome, numero, motivo});
        }
        // Adds the finished file's size, so progress goes on across files: with 1000 bytes done,
        // position 2000 of the next file is reported as 3000.
        m_lidos += arquivo.pos();
        return avisa(0);
    }

    // The date and the rows become visible together, because both go through the same commit. The
    // result is marked as stored only after the commit has returned.
    void conclui(const QDate &data)
    {
        m_tr.execute(u"UPDATE OR INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES (?, ?) "
                      "MATCHING (ID_ITEM)"_s,
                     {itemData(), data.toString(u"dd/MM/yyyy"_s)});
        // A replaced table is no longer the sample a new database came with.
        if (m_opcoes.substituir)
            m_tr.execute(u"DELETE FROM VIREO_INI WHERE ID_ITEM = 'AMOSTRA_TAB_CEP'"_s);
        m_tr.commit();
        resultado.gravado = true;
        resultado.data = data;
    }

private:
    // Without a callback the import simply goes on; with one, a false answer stops it.
    bool avisa(qint64 posicao) { return !m_progresso || m_progresso(m_lidos + posicao, m_total); }

    // Further rows are only checked once a bad line means nothing will be kept.
    bool gravando() const { return m_opcoes.ignorarErros || resultado.recusas.empty(); }

    // Returns the reason for refusing the line, or an empty string. The field check has to come
    // first: it removes the hyphen and guarantees the eight digits on which the conversion below
    // relies.
    QString gravaCep(QStringList &campos)
    {
        if (QString m = criticaCep(campos); !m.isEmpty())
            return m;
        const QString &uf = campos[4];
        if (!kUfs.contains(uf))
            return u"UF desconhecida: %1"_s.arg(uf);
        // Eight digits give 0 to 99999999, which always fits the bitmap. Leading zeros cause no
        // clash, as the length is fixed: "01001000" becomes 1001000.
        const int codigo = campos[0].toInt();
        if (m_cepsVistos[std::size_t(codigo)])
            return u"CEP %1 repetido no arquivo"_s.arg(campos[0]);
        // Marked before the write, so a code the engine refuses still counts as seen and its
        // second line is reported as repeated.
        m_cepsVistos[std::size_t(codigo)] = true;
        if (gravando()) {
            // The lookup's street box types upper case: a table in mixed case would find nothing.
            m_insereCep.setParams({campos[0], ouNulo(campos[1]), ouNulo(campos[2].toUpper()), ouNulo(campos[3]), uf,
                                   campos[5], ouNulo(campos[6])});
            if (QString m = executa(m_insereCep); !m.isEmpty())
                return m;
        }
        // Also counts valid lines that were only checked, so the figure is the number of rows
        // stored only when the run was committed.
        ++resultado.ceps;
        return {};
    }

    QString gravaMunicipio(QStringList &campos)
    {
        if (QString m = criticaMunicipio(campos); !m.isEmpty())
            return m;
        if (m_municipiosVistos.contains(campos[0]))
            return u"município %1 repetido no arquivo"_s.arg(campos[0]);
        m_municipiosVistos.insert(campos[0]);
        // Prepared at the first valid municipality. When replacing, TAB_MUNI is emptied here too,
        // so an input without municipalities leaves that table as it was.
        if (!m_insereMunicipio.isValid()) {
            if (m_opcoes.substituir)
                m_tr.execute(u"DELETE FROM TAB_MUNI"_s);
            m_insereMunicipio = m_db.prepare(
                m_tr, m_opcoes.substituir
                          ? u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES (?, ?)"_s
                          : u"UPDATE OR INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES (?, ?) "
                             "MATCHING (ID_MUNIC)"_s);
        }
        if (gravando()) {
            m_insereMunicipio.setParams({campos[0], campos[1]});
            if (QString m = executa(m_insereMunicipio); !m.isEmpty())
                return m;
        }
        ++resultado.municipios;
        return {};
    }

    // A row the engine refuses is reported as its line's reason; the statement failed alone
    // and the transaction goes on.
    QString executa(db::Statement &s)
    {
        // Only engine errors become a line's reason; other exceptions leave the import. The
        // message is reduced to one line for the list of refusals.
        try {
            s.execute(m_tr);
        } catch (const db::FbError &e) {
            return u"recusada pelo banco: %1"_s.arg(e.message().simplified());
        }
        return {};
    }

    db::Database &m_db;
    Opcoes m_opcoes;
    Progresso m_progresso;
    qint64 m_total;
    // Bytes of the files already finished; the position in the current one is added when
    // reporting.
    qint64 m_lidos = 0;
    // Declared before the statements, so it is destroyed after them.
    db::Transaction m_tr;
    db::Statement m_insereCep;
    // Stays invalid until the first acceptable municipality row, which is how gravaMunicipio knows
    // it still has to prepare it.
    db::Statement m_insereMunicipio;
    // One flag for each possible eight-digit code, shared by both files; packed as bits it takes
    // about 12.5 MB.
    std::vector<bool> m_cepsVistos = std::vector<bool>(100000000);
    QSet<QString> m_municipiosVistos;
};

ImportacaoCep::ImportacaoCep(db::Database &db) : m_db(db) {}

// Normalises as well as checks: "83005-000" becomes "83005000" in the caller's list. An empty code
// passes the digit test, so that criticaCampos can report it as missing rather than malformed.
QString ImportacaoCep::criticaCep(QStringList &campos)
{
    if (campos.size() == 7) {
        QString &cep = campos[0];
        if (cep.size() == 9 && cep.at(5) == u'-')
            cep.remove(5, 1);
        bool digitos = cep.size() == 8;
        for (QChar c : cep)
            digitos = digitos && c >= u'0' && c <= u'9';
        if (!cep.isEmpty() && !digitos)
            return u"CEP \"%1\" não tem 8 dígitos"_s.arg(cep);
    }
    return criticaCampos(campos, kColunasCep);
}

QString ImportacaoCep::criticaMunicipio(QStringList &campos) { return criticaCampos(campos, kColunasMunicipio); }

// Decodes in blocks of 1 MiB until the first invalid sequence. The decoder keeps its state between
// blocks, so a character cut by a block boundary is not taken for an error. Plain ASCII is
// reported as UTF-8, which reads the same.
QString ImportacaoCep::detectaCodificacao(QIODevice &arquivo)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool valido = true;
    while (valido && !arquivo.atEnd()) {
        // Decoded for the check only.
        const QString texto = utf8.decode(arquivo.read(1 << 20));
        valido = !utf8.hasError();
    }
    // The reader starts from the current position, so the file has to be rewound after the check.
    arquivo.seek(0);
    return valido ? u"UTF-8"_s : u"Latin-1"_s;
}

QString ImportacaoCep::decodifica(const QByteArray &linha, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(linha);
    // Latin-1 maps each byte to the same code, and the loop then corrects 0x80 to 0x9F: byte 0x80
    // becomes U+20AC. A byte without a character, such as 0x81, stays a control code and is
    // refused later by cabeNoBanco.
    QString s = QString::fromLatin1(linha);
    for (QChar &c : s)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0 && kCp1252[c.unicode() - 0x80] != 0)
            c = QChar(kCp1252[c.unicode() - 0x80]);
    return s;
}

ImportacaoCep::Resultado ImportacaoCep::importa(const QString &arquivoCep, const QString &arquivoMunicipios,
                                                const Opcoes &opcoes)
{
    // Both files are opened before the Carga exists, so an unreadable one throws before a
    // transaction is started or a table emptied.
    const auto abre = [](QFile &f) {
        if (!f.open(QIODevice::ReadOnly))
            throw ErroImportacao(u"Não foi possível ler o arquivo %1: %2."_s.arg(
                f.fileName(), os::describeFileProblem(f.fileName(), os::FileAccess::Read, f.errorString())));
    };
    QFile cep(arquivoCep);
    abre(cep);
    std::optional<QFile> municipios;
    if (!arquivoMunicipios.isEmpty()) {
        municipios.emplace(arquivoMunicipios);
        abre(*municipios);
    }
    const qint64 total = cep.size() + (municipios ? municipios->size() : 0);

    Carga carga(m_db, opcoes, m_progresso, total);
    carga.resultado.codificacao = detectaCodificacao(cep);
    bool seguiu = true;
    // Each file has its own encoding check; the result reports only that of the postal-code file.
    if (municipios)
        seguiu = carga.le(*municipios, Secao::Municipio, detectaCodificacao(*municipios) == u"UTF-8");
    if (seguiu)
        seguiu = carga.le(cep, Secao::Cep, carga.resultado.codificacao == u"UTF-8");

    Resultado &r = carga.resultado;
    if (!seguiu) {
        r.cancelado = true;
        return r;
    }
    // An input with no data lines is an error, while one whose lines were all refused returns with
    // its reasons. Neither is committed.
    if (r.ceps + r.municipios == 0) {
        if (r.recusas.empty())
            throw ErroImportacao(u"O arquivo não contém nenhum CEP nem município: nada foi gravado."_s);
        // The refusals say what is wrong with the file: hand them back instead of a bare summary.
        r.nadaAproveitado = true;
        return r;
    }
    // Replacing with municipalities alone would commit an emptied TAB_CEP, so it ends here, before
    // conclui.
    if (opcoes.substituir && r.ceps == 0)
        throw ErroImportacao(u"O arquivo não contém nenhum CEP válido: a tabela atual foi mantida."_s);
    if (!r.recusas.empty() && !opcoes.ignorarErros)
        return r;
    // Today's date is used unless a valid one was set beforehand.
    carga.conclui(m_data.isValid() ? m_data : QDate::currentDate());
    return r;
}

QString ImportacaoCep::textoNadaAproveitado()
{
    return u"Nenhuma linha do arquivo pôde ser aproveitada: nada foi gravado."_s;
}

// The lengths, order and required fields are written out by hand here; a change to kColunasCep,
// kColunasMunicipio or kUfs needs the same change in this text.
QString ImportacaoCep::leiaute()
{
    return u"Arquivo de texto, um CEP por linha, campos separados por \";\" nesta ordem:\n"
        "  NU_CEP;ID_TIPO_LOGR;TE_DESCRICAO_CEP;NM_BAIRRO;SG_UF;ID_MUNI_PREV;ID_PAF\n"
        "  NU_CEP        8 dígitos (também aceito como NNNNN-NNN), obrigatório\n"
        "  ID_TIPO_LOGR  tipo do logradouro, até 10 caracteres\n"
        "  TE_DESCRICAO_CEP  logradouro, até 70 caracteres (gravado em maiúsculas, como a consulta pesquisa)\n"
        "  NM_BAIRRO     bairro, até 60 caracteres\n"
        "  SG_UF         sigla de uma das 27 unidades da federação, obrigatória\n"
        "  ID_MUNI_PREV  código do município (até 5 caracteres), obrigatório\n"
        "  ID_PAF        até 8 caracteres\n"
        "Codificação UTF-8 ou Latin-1 (Windows-1252), reconhecida sozinha. A primeira linha pode\n"
        "ser um cabeçalho com os nomes dos campos (começando por NU_CEP). Linhas em branco são\n"
        "ignoradas; os espaços nas pontas de cada campo são retirados; campos não têm aspas.\n"
        "Municípios (TAB_MUNI): ID_MUNIC;NM_MUNIC (até 6 e até 30 caracteres), num arquivo à\n"
        "parte ou numa seção do mesmo arquivo aberta por uma linha [TAB_MUNI] (uma linha\n"
        "[TAB_CEP] volta aos CEPs); cada seção pode ter o seu cabeçalho.\n"
        "Tudo é gravado numa só transação e DT_ATU_CEP passa a ser a data do dia. Uma linha com\n"
        "erro é informada com o seu número e o motivo, e nada é gravado, a não ser que as linhas\n"
        "com erro devam ser ignoradas. Sem substituir, os CEPs e municípios do arquivo são\n"
        "acrescentados ou atualizados; substituindo, as tabelas são esvaziadas antes (TAB_MUNI\n"
        "só quando o arquivo traz municípios)."_s;
}

} // namespace vireo::cep
