#include "vireo/export/TArquivoExportacao.h"

#include "vireo/db/FbError.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/domain/NumberText.h"
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/ErroGravacao.h"

#include "qor/Clipper.h"
#include "qor/CodePages.h"
#include "qor/TrocaCaracteres.h"

#include <QIODevice>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace vireo::exportacao {

using domain::VireoLib::Rounded;
using domain::VireoLib::SoNumeros;

namespace {

// Numbers travel as text with "." during the run, whatever the program shows its users.
const db::FormatSettings &formatoExportacao()
{
    static const db::FormatSettings f = [] {
        db::FormatSettings s;
        s.decimalSeparator = u'.';
        s.thousandSeparator = u',';
        return s;
    }();
    return f;
}

bool soNumeros(const QString &campo)
{
    return campo == u"TELEFONE_RESPONSAVEL" || campo == u"FAX_RESPONSAVEL" || campo == u"TELEFONE_OBRA" || campo == u"FAX_OBRA";
}

bool endereco(const QString &campo)
{
    return campo == u"ENDERECO_RESPONSAVEL" || campo == u"ENDERECO_CORR_RESPONSAVEL" ||
           campo == u"ENDERECO_RESPONSAVEL_SOLIDARIO" || campo == u"ENDERECO_OBRA";
}

// A value as the data set shows it as text: numbers with 15 significant digits.
QString comoTexto(const db::Value &valor)
{
    if (db::isNull(valor))
        return {};
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatoExportacao().formatFloat(valor.toDouble());
    case QMetaType::QDateTime:
        return formatoExportacao().formatDateTime(valor.toDateTime());
    default:
        return valor.toString();
    }
}

// The next largura bytes of a line, to be filled.
char *espaco(QByteArray &saida, qsizetype largura)
{
    const qsizetype em = saida.size();
    saida.resize(em + largura);
    return saida.data() + em;
}

// Zero-filled to the width, keeping the rightmost characters (a sign included).
void anexaZeros(QByteArray &saida, qint64 valor, int largura)
{
    if (largura <= 0)
        return;
    std::array<char, 24> texto{};
    const qsizetype n = std::to_chars(texto.data(), texto.data() + texto.size(), valor).ptr - texto.data();
    char *d = espaco(saida, largura);
    if (largura <= n) {
        std::memcpy(d, texto.data() + (n - largura), size_t(largura));
    } else {
        std::memset(d, '0', size_t(largura - n));
        std::memcpy(d + (largura - n), texto.data(), size_t(n));
    }
}

void anexaInteiro(QByteArray &saida, long double inteiro, int largura)
{
    if (std::fabs(inteiro) < 9.0e18L)
        anexaZeros(saida, static_cast<qint64>(inteiro), largura);
    else
        saida.append(qor::PadL(QString::number(static_cast<double>(inteiro), 'f', 0), largura, u'0').toLatin1());
}

// A number with decimals: rounded half away from zero, times 10 to the decimals, truncated.
void anexaDecimal(QByteArray &saida, double lido, const rCampos &campo)
{
    static constexpr std::array<long double, 9> potencia = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L};
    const long double escala = campo.Decimais < int(potencia.size()) ? potencia[size_t(campo.Decimais)]
                                                                      : std::pow(10.0L, campo.Decimais);
    long double v = Rounded(unsigned(campo.Decimais), static_cast<long double>(lido)) * escala;
    // The rounded value times its scale is meant to be whole: binary noise just below the
    // integer must not lose a unit to the truncation.
    const long double inteiro = std::round(v);
    if (std::fabs(v - inteiro) < 1e-6L)
        v = inteiro;
    anexaInteiro(saida, std::trunc(v), campo.Tamanho);
}

// A number field from the text of its value.
void anexaNumero(QByteArray &saida, const QString &texto, const rCampos &campo)
{
    if (qor::Empty(texto)) {
        saida.append(campo.Tamanho, '0');
        return;
    }
    if (campo.Decimais <= 0) {
        anexaZeros(saida, qor::Val(texto), campo.Tamanho);
        return;
    }
    const std::optional<double> lido = formatoExportacao().parseFloat(texto);
    if (!lido)
        throw ErroGravacao(u"'%1' não é um valor numérico válido (%2)."_s.arg(texto, campo.nome()));
    anexaDecimal(saida, *lido, campo);
}

// A finite double written with 15 significant digits and read back. The digits of 15 are
// coarser than a double's own steps, so when the shortest text that reads back to the double
// has no more than 15 of them, the text of 15 is that one and reads back to the same double.
double comQuinzeDigitos(double v)
{
    if (std::isnormal(v) || v == 0) {
        std::array<char, 32> texto{};
        const char *fim = std::to_chars(texto.data(), texto.data() + texto.size(), v, std::chars_format::scientific).ptr;
        int digitos = 0;
        for (const char *c = texto.data(); c != fim && *c != 'e'; ++c)
            digitos += *c >= '0' && *c <= '9';
        if (digitos <= 15)
            return v;
    }
    return QString::number(v, 'g', 15).toDouble();
}

// A number field from its value. A double goes through its text with 15 significant digits
// as comoTexto writes it, read back: the same number without the text's separators.
void anexaNumero(QByteArray &saida, const db::Value &valor, const rCampos &campo)
{
    if (db::isNull(valor)) {
        saida.append(campo.Tamanho, '0');
        return;
    }
    if (valor.typeId() == QMetaType::Double && campo.Decimais > 0) {
        const double v = *static_cast<const double *>(valor.constData());
        if (std::isfinite(v)) {
            anexaDecimal(saida, comQuinzeDigitos(v), campo);
            return;
        }
    } else if (valor.typeId() == QMetaType::Int && campo.Decimais <= 0) {
        anexaZeros(saida, *static_cast<const int *>(valor.constData()), campo.Tamanho);
        return;
    }
    anexaNumero(saida, comoTexto(valor), campo);
}

// A line of the file holds one byte per character and no line break: control characters
// become blanks and a character outside the basic plane one "?".
QString semControles(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += u' ';
        } else if (QChar::isSurrogate(c)) {
            out += u'?';
            if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
                ++i;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// What a field's value goes through before it is formatted by its type.
enum class Preparo { Nenhum, SoDigitos, Endereco };

Preparo preparoDe(const QString &nome)
{
    if (soNumeros(nome))
        return Preparo::SoDigitos;
    if (endereco(nome))
        return Preparo::Endereco;
    return Preparo::Nenhum;
}

// A field of a line with what its name decides looked up once.
struct CampoDaLinha
{
    const rCampos *campo;
    QString nome;
    Preparo preparo;
};

// Fields 1 to 56 of a work line (the last entry is a span).
const std::vector<CampoDaLinha> &camposReg2()
{
    static const std::vector<CampoDaLinha> campos = [] {
        std::vector<CampoDaLinha> c;
        for (size_t i = 1; i + 1 < aRegTipo2.size(); ++i)
            c.push_back({&aRegTipo2[i], aRegTipo2[i].nome(), preparoDe(aRegTipo2[i].nome())});
        return c;
    }();
    return campos;
}

// The byte a character of a text field becomes in the file: control characters a blank, the
// replacement of accents and signs, capitals of a-z, then Windows-1252. Made once from the
// helpers that define each step, for the characters below 256; the characters above them
// are kept by every step but the last.
const std::array<char, 256> &bytesDeTexto()
{
    static const std::array<char, 256> tabela = [] {
        std::array<char, 256> t{};
        for (char16_t c = 0; c < 256; ++c) {
            char16_t m = u' ';
            if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F)))
                m = qor::TrocaCaracteres(QString(QChar(c)), qor::TCaracterSet::ctWindows, false).at(0).unicode();
            if (m >= u'a' && m <= u'z')
                m = char16_t(m - (u'a' - u'A'));
            t[c] = qor::toWindows1252(QStringView(&m, 1)).at(0);
        }
        return t;
    }();
    return tabela;
}

// A text field of exactly largura bytes: without the blanks around it and followed by blanks
// when that is shorter than the field, else its first largura characters. A character outside
// the basic plane is one "?".
void anexaTexto(QByteArray &saida, QStringView valor, int largura)
{
    const std::array<char, 256> &tabela = bytesDeTexto();
    // Below 256 every character is one byte: the blanks around are found on the text itself.
    bool latim = true;
    qsizetype inicio = -1;
    qsizetype fim = 0;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const char16_t c = valor[i].unicode();
        if (c >= 256) {
            latim = false;
            break;
        }
        // Only a blank turns into the byte of a blank.
        if (tabela[c] != ' ') {
            if (inicio < 0)
                inicio = i;
            fim = i + 1;
        }
    }
    if (latim) {
        if (inicio < 0)
            inicio = fim = 0;
        char *d = espaco(saida, largura);
        const bool cabe = fim - inicio < largura;
        const qsizetype de = cabe ? inicio : 0;
        const qsizetype ate = cabe ? fim : largura;
        for (qsizetype i = de; i < ate; ++i)
            *d++ = tabela[valor[i].unicode()];
        if (cabe)
            std::memset(d, ' ', size_t(largura - (fim - inicio)));
        return;
    }

    QVarLengthArray<char, 256> bytes;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const char16_t c = valor[i].unicode();
        if (c < 256) {
            bytes.append(tabela[c]);
        } else if (QChar::isSurrogate(c)) {
            bytes.append('?');
            if (QChar::isHighSurrogate(c) && i + 1 < valor.size() && valor[i + 1].isLowSurrogate())
                ++i;
        } else {
            bytes.append(qor::toWindows1252(QStringView(&c, 1)).at(0));
        }
    }
    inicio = 0;
    fim = bytes.size();
    while (inicio < fim && bytes[inicio] == ' ')
        ++inicio;
    while (fim > inicio && bytes[fim - 1] == ' ')
        --fim;
    if (fim - inicio < largura) {
        saida.append(bytes.constData() + inicio, fim - inicio);
        saida.append(largura - (fim - inicio), ' ');
    } else {
        saida.append(bytes.constData(), largura);
    }
}

void anexaData(QByteArray &saida, const db::Value &valor)
{
    // The zero date of the clock, which a null date reads as.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime d = db::isNull(valor) ? QDateTime() : valor.toDateTime();
    if (!d.isValid() || !(d > zero)) {
        saida.append(8, ' ');
        return;
    }
    int ano = 0;
    int mes = 0;
    int dia = 0;
    d.date().getDate(&ano, &mes, &dia);
    if (ano > 9999) {
        saida.append(d.toString(u"yyyyMMdd"_s).toLatin1());
        return;
    }
    char *t = espaco(saida, 8);
    for (int i = 3; i >= 0; --i, ano /= 10)
        t[i] = char('0' + ano % 10);
    t[4] = char('0' + mes / 10);
    t[5] = char('0' + mes % 10);
    t[6] = char('0' + dia / 10);
    t[7] = char('0' + dia % 10);
}

// Appends one field formatted to exactly its width; nothing for the types written directly
// and the span.
void anexaCampo(QByteArray &saida, const db::Value &valor, const rCampos &campo, Preparo preparo)
{
    if (campo.Tipo == 'D') {
        anexaData(saida, valor);
        return;
    }
    if (campo.Tipo != 'N' && campo.Tipo != 'V')
        return;
    if (campo.Tipo == 'N' && preparo == Preparo::Nenhum) {
        anexaNumero(saida, valor, campo);
        return;
    }
    // A null text reads as an empty one.
    if (campo.Tipo == 'V' && preparo == Preparo::Nenhum && valor.typeId() == QMetaType::QString) {
        anexaTexto(saida, *static_cast<const QString *>(valor.constData()), campo.Tamanho);
        return;
    }
    QString texto = comoTexto(valor);
    if (preparo == Preparo::SoDigitos)
        texto = SoNumeros(texto);
    else if (preparo == Preparo::Endereco)
        texto = TArquivoExportacao::AjustaEndereco(texto, campo.Tamanho);
    if (campo.Tipo == 'N')
        anexaNumero(saida, texto, campo);
    else
        anexaTexto(saida, texto, campo.Tamanho);
}

QString idObra(const TArquivoExportacao::Registro &obra) { return comoTexto(obra(u"IDENTIFICACAO_OBRA"_s)); }

} // namespace

TArquivoExportacao::TArquivoExportacao(QIODevice &saida, qsizetype lote) : m_saida(saida), m_tamanhoLote(lote)
{
    m_bytes.reserve(TamanhoReg2 + 2);
    if (m_tamanhoLote > 0)
        m_lote.reserve(m_tamanhoLote + TamanhoReg2 + 2);
}

QString TArquivoExportacao::Maiusculas(const QString &texto)
{
    QString out = texto;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QString TArquivoExportacao::AjustaEndereco(const QString &texto, int largura)
{
    if (texto.isEmpty())
        return {};
    const QStringView separador = u"#$";
    QStringView rua = texto;
    QStringView resto;
    if (const qsizetype i = rua.indexOf(separador); i >= 0) {
        resto = rua.mid(i + separador.size());
        rua = rua.left(i);
    }
    QStringView numero = resto;
    QStringView complemento;
    if (const qsizetype i = resto.indexOf(separador); i >= 0) {
        numero = resto.left(i);
        complemento = resto.mid(i + separador.size());
    }
    const qsizetype livre = largura - (numero.isEmpty() ? 0 : numero.size() + 1) -
                            (complemento.isEmpty() ? 0 : complemento.size() + 1);
    QString ajustado;
    ajustado.reserve(std::max<qsizetype>(livre, 0) + numero.size() + complemento.size() + 2);
    if (livre > 0)
        ajustado += rua.left(livre);
    if (!numero.isEmpty()) {
        ajustado += u' ';
        ajustado += numero;
    }
    if (!complemento.isEmpty()) {
        ajustado += u' ';
        ajustado += complemento;
    }
    return ajustado;
}

QString TArquivoExportacao::TrataReg(const db::Value &valor, const rCampos &campo)
{
    QByteArray bytes;
    anexaCampo(bytes, valor, campo, preparoDe(campo.nome()));
    return qor::fromWindows1252(bytes);
}

std::vector<int> TArquivoExportacao::ColunasReg2(const std::function<int(const QString &coluna)> &indice)
{
    std::vector<int> colunas{indice(u"IDENTIFICACAO_OBRA"_s)};
    for (const CampoDaLinha &c : camposReg2())
        colunas.push_back(indice(c.nome));
    for (size_t i = 0; i < colunas.size(); ++i)
        if (colunas[i] < 0)
            throw db::DbUsageError(u"Campo %1 não encontrado."_s.arg(i == 0 ? u"IDENTIFICACAO_OBRA"_s : camposReg2()[i - 1].nome));
    return colunas;
}

QString TArquivoExportacao::NomeArquivo(const QString &idPrefeitura, const QDateTime &momento)
{
    return idPrefeitura + u'.' + momento.toString(u"yyyyMMddHHmmss"_s);
}

void TArquivoExportacao::gravaLinha(QString &erro)
{
    m_bytes.append("\r\n", 2);
    if (m_tamanhoLote <= 0) {
        envia(m_bytes);
        ++m_linhas;
        return;
    }
    m_lote.append(m_bytes);
    m_fimDasLinhas.push_back({m_lote.size(), erro});
    ++m_linhas;
    if (m_lote.size() >= m_tamanhoLote)
        Descarrega(erro);
}

void TArquivoExportacao::Descarrega(QString &erro)
{
    try {
        descarrega();
    } catch (const ErroGravacao &) {
        erro = m_erroDoLote;
        throw;
    }
}

void TArquivoExportacao::descarrega()
{
    // Gone even when the device refuses them: the run that meets the failure ends.
    const QByteArray lote = std::exchange(m_lote, {});
    const std::vector<FimDeLinha> fins = std::exchange(m_fimDasLinhas, {});
    m_lote.reserve(m_tamanhoLote + TamanhoReg2 + 2);
    try {
        envia(lote);
    } catch (const ErroGravacao &) {
        // The failure names the first line that did not reach the device, as without a batch.
        const qsizetype feito = m_enviados;
        const auto linha = std::find_if(fins.begin(), fins.end(), [feito](const FimDeLinha &f) { return f.fim > feito; });
        m_linhas -= int(fins.end() - linha);
        m_erroDoLote = linha == fins.end() ? QString() : linha->erro;
        throw;
    }
}

void TArquivoExportacao::envia(const QByteArray &bytes)
{
    // A short write (the disk filling up) is followed by one that reports why.
    for (m_enviados = 0; m_enviados < bytes.size();) {
        const qint64 n = m_saida.write(bytes.constData() + m_enviados, bytes.size() - m_enviados);
        if (n <= 0)
            throw ErroGravacao(m_saida.errorString());
        m_enviados += qsizetype(n);
    }
}

void TArquivoExportacao::GravaHeader(QString &erro, const Registro &prefeitura, const QDateTime &momento, int ano, int mes,
                                     bool temObras, const QString &versaoSistema)
{
    erro = u"Erro na Gravação do Reader no arquivo de transmissão."_s;
    // The first six fields are written as they are; the municipality keeps its five positions
    // so that every later field stays where the layout puts it.
    m_bytes = qor::toWindows1252(
        u'1' + qor::PadR(semControles(comoTexto(prefeitura(u"ID_MUNICIPIO"_s))), aHeader[1].Tamanho) +
        momento.toString(u"yyyyMMdd"_s) + momento.toString(u"HHmmss"_s) + qor::Strzero(ano, 4) + qor::Strzero(mes, 2) +
        (temObras ? u'1' : u'2'));
    for (size_t i = 6; i < aHeader.size(); ++i) {
        const rCampos &campo = aHeader[i];
        const QString nome = campo.nome();
        if (nome == u"CS_ORIGEM")
            m_bytes.append("44");
        else if (nome == u"VERSAO_SIS")
            m_bytes.append(qor::toWindows1252(qor::PadR(semControles(versaoSistema), campo.Tamanho)));
        else
            anexaCampo(m_bytes, prefeitura(nome), campo, preparoDe(nome));
    }
    gravaLinha(erro);
    erro.clear();
}

void TArquivoExportacao::GravaReg2(QString &erro, const Registro &obra)
{
    erro = u"Erro na Gravação do registro tipo 2 da obra ("_s + idObra(obra) +
           u") no arquivo de transmissão."_s;
    m_bytes.resize(0);
    m_bytes.append('2');
    for (const CampoDaLinha &c : camposReg2())
        anexaCampo(m_bytes, obra(c.nome), *c.campo, c.preparo);
    gravaLinha(erro);
    erro.clear();
}

void TArquivoExportacao::GravaReg2(QString &erro, const db::Row &linha, const std::vector<int> &colunas)
{
    erro = u"Erro na Gravação do registro tipo 2 da obra ("_s + comoTexto(linha.at(size_t(colunas.at(0)))) +
           u") no arquivo de transmissão."_s;
    m_bytes.resize(0);
    m_bytes.append('2');
    const std::vector<CampoDaLinha> &campos = camposReg2();
    for (size_t i = 0; i < campos.size(); ++i)
        anexaCampo(m_bytes, linha.at(size_t(colunas.at(i + 1))), *campos[i].campo, campos[i].preparo);
    gravaLinha(erro);
    erro.clear();
}

int TArquivoExportacao::GravaReg3(QString &erro, const Registro &obra, FonteHabitese &habiteses)
{
    const QString id = idObra(obra);
    erro = u"Erro na seleção do registro tipo 3 da obra ("_s + id + u") para transmissão."_s;
    const std::optional<db::Row> habitese = habiteses.ultimoHabitese(obra(u"IDENTIFICACAO_OBRA"_s).toInt());
    if (!habitese) {
        erro.clear();
        return 0;
    }
    erro = u"Erro na Gravação do registro tipo 3 da obra ("_s + id + u") no arquivo de transmissão."_s;
    m_bytes.resize(0);
    m_bytes.append('3');
    for (size_t i = 1; i < aRegTipo3.size(); ++i)
        anexaCampo(m_bytes, habitese->at(i - 1), aRegTipo3[i], Preparo::Nenhum);
    gravaLinha(erro);
    erro.clear();
    return 1;
}

void TArquivoExportacao::GravaFechamento(QString &erro, int qtLinhas)
{
    erro = u"Erro na Gravação do fechamento no arquivo de transmissão."_s;
    m_bytes = qor::toWindows1252(u'4' + qor::Strzero(qtLinhas, aRegTipo4[1].Tamanho));
    gravaLinha(erro);
    Descarrega(erro);
    erro.clear();
}

} // namespace vireo::exportacao
