#include "vireo/export/TArquivoExportacao.h"

#include "vireo/db/FormatSettings.h"
#include "vireo/domain/NumberText.h"
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/ErroGravacao.h"

#include "qor/Clipper.h"
#include "qor/CodePages.h"
#include "qor/TrocaCaracteres.h"

#include <QIODevice>

#include <array>
#include <cmath>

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

QString data(const db::Value &valor)
{
    // The zero date of the clock, which a null date reads as.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime d = db::isNull(valor) ? QDateTime() : valor.toDateTime();
    if (d.isValid() && d > zero)
        return d.toString(u"yyyyMMdd"_s);
    return QString(8, u' ');
}

// Zero-filled to the width, keeping the rightmost digits.
QString zeros(long double inteiro, int largura)
{
    if (std::fabs(inteiro) < 9.0e18L)
        return qor::Strzero(static_cast<qint64>(inteiro), largura);
    return qor::PadL(QString::number(static_cast<double>(inteiro), 'f', 0), largura, u'0');
}

QString numero(const QString &texto, const rCampos &campo)
{
    if (qor::Empty(texto))
        return QString(campo.Tamanho, u'0');
    if (campo.Decimais <= 0)
        return qor::Strzero(qor::Val(texto), campo.Tamanho);

    const std::optional<double> lido = formatoExportacao().parseFloat(texto);
    if (!lido)
        throw ErroGravacao(u"'%1' não é um valor numérico válido (%2)."_s.arg(texto, campo.nome()));
    static constexpr std::array<long double, 9> potencia = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L};
    const long double escala = campo.Decimais < int(potencia.size()) ? potencia[size_t(campo.Decimais)]
                                                                      : std::pow(10.0L, campo.Decimais);
    long double v = Rounded(unsigned(campo.Decimais), static_cast<long double>(*lido)) * escala;
    // The rounded value times its scale is meant to be whole: binary noise just below the
    // integer must not lose a unit to the truncation.
    const long double inteiro = std::round(v);
    if (std::fabs(v - inteiro) < 1e-6L)
        v = inteiro;
    return zeros(std::trunc(v), campo.Tamanho);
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

QString textoFixo(const QString &valor, int largura)
{
    const QString limpo = qor::TrocaCaracteres(semControles(valor), qor::TCaracterSet::ctWindows, false);
    const QString aparado = qor::AllTrim(limpo);
    if (aparado.size() < largura)
        return TArquivoExportacao::Maiusculas(aparado) + QString(largura - aparado.size(), u' ');
    return TArquivoExportacao::Maiusculas(limpo.left(largura));
}

QString idObra(const TArquivoExportacao::Registro &obra) { return comoTexto(obra(u"IDENTIFICACAO_OBRA"_s)); }

} // namespace

TArquivoExportacao::TArquivoExportacao(QIODevice &saida) : m_saida(saida) {}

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
    const QString separador = u"#$"_s;
    QString rua = texto;
    QString resto;
    if (const qsizetype i = texto.indexOf(separador); i >= 0) {
        rua = texto.left(i);
        resto = texto.mid(i + separador.size());
    }
    QString numero = resto;
    QString complemento;
    if (const qsizetype i = resto.indexOf(separador); i >= 0) {
        numero = resto.left(i);
        complemento = resto.mid(i + separador.size());
    }
    if (!numero.isEmpty())
        numero.prepend(u' ');
    if (!complemento.isEmpty())
        complemento.prepend(u' ');
    const qsizetype livre = largura - numero.size() - complemento.size();
    rua = livre > 0 ? rua.left(livre) : QString();
    return rua + numero + complemento;
}

QString TArquivoExportacao::TrataReg(const db::Value &valor, const rCampos &campo)
{
    const QString nome = campo.nome();
    if (campo.Tipo == 'D')
        return data(valor);

    QString texto = comoTexto(valor);
    if (soNumeros(nome))
        texto = SoNumeros(texto);
    else if (endereco(nome))
        texto = AjustaEndereco(texto, campo.Tamanho);

    switch (campo.Tipo) {
    case 'N':
        return numero(texto, campo);
    case 'V':
        return textoFixo(texto, campo.Tamanho);
    default:
        return {};
    }
}

QString TArquivoExportacao::NomeArquivo(const QString &idPrefeitura, const QDateTime &momento)
{
    return idPrefeitura + u'.' + momento.toString(u"yyyyMMddHHmmss"_s);
}

void TArquivoExportacao::gravaLinha(const QString &linha)
{
    QByteArray bytes = qor::toWindows1252(linha);
    bytes.append("\r\n", 2);
    if (m_saida.write(bytes) != bytes.size())
        throw ErroGravacao(m_saida.errorString());
    ++m_linhas;
}

void TArquivoExportacao::GravaHeader(QString &erro, const Registro &prefeitura, const QDateTime &momento, int ano, int mes,
                                     bool temObras, const QString &versaoSistema)
{
    erro = u"Erro na Gravação do Reader no arquivo de transmissão."_s;
    // The first six fields are written as they are; the municipality keeps its five positions
    // so that every later field stays where the layout puts it.
    QString linha = u'1' + qor::PadR(semControles(comoTexto(prefeitura(u"ID_MUNICIPIO"_s))), aHeader[1].Tamanho) +
                    momento.toString(u"yyyyMMdd"_s) + momento.toString(u"HHmmss"_s) +
                    qor::Strzero(ano, 4) + qor::Strzero(mes, 2) + (temObras ? u'1' : u'2');
    for (size_t i = 6; i < aHeader.size(); ++i) {
        const rCampos &campo = aHeader[i];
        const QString nome = campo.nome();
        if (nome == u"CS_ORIGEM")
            linha += u"44"_s;
        else if (nome == u"VERSAO_SIS")
            linha += qor::PadR(semControles(versaoSistema), campo.Tamanho);
        else
            linha += TrataReg(prefeitura(nome), campo);
    }
    gravaLinha(linha);
    erro.clear();
}

void TArquivoExportacao::GravaReg2(QString &erro, const Registro &obra)
{
    erro = u"Erro na Gravação do registro tipo 2 da obra ("_s + idObra(obra) +
           u") no arquivo de transmissão."_s;
    QString linha = u"2"_s;
    linha.reserve(TamanhoReg2);
    for (size_t i = 1; i + 1 < aRegTipo2.size(); ++i)
        linha += TrataReg(obra(aRegTipo2[i].nome()), aRegTipo2[i]);
    gravaLinha(linha);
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
    QString linha = u"3"_s;
    for (size_t i = 1; i < aRegTipo3.size(); ++i)
        linha += TrataReg(habitese->at(i - 1), aRegTipo3[i]);
    gravaLinha(linha);
    erro.clear();
    return 1;
}

void TArquivoExportacao::GravaFechamento(QString &erro, int qtLinhas)
{
    erro = u"Erro na Gravação do fechamento no arquivo de transmissão."_s;
    gravaLinha(u'4' + qor::Strzero(qtLinhas, aRegTipo4[1].Tamanho));
    erro.clear();
}

} // namespace vireo::exportacao
