#include "kvx/TrataErrosBDE.h"

#include "vireo/db/FbError.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

struct CodeMapping
{
    std::intptr_t gdsCode;
    int bdeCode;
};

// Firebird codes and the desktop-engine code each stands for, most specific first: the first
// row whose code appears anywhere in the status vector wins. A row update conflict arrives as
// "deadlock" followed by "update conflict", so the conflict comes before the deadlock.
constexpr CodeMapping kCodeMappings[] = {
    // system
    {335544653, 8449},  // isc_psw_attach: cannot attach to password database
    {335544654, 8449},  // isc_psw_start_trans
    {335544936, 8449},  // isc_psw_db_error: security database error
    {335544333, 8451},  // isc_bug_check: internal consistency check
    {335544680, 8451},  // isc_crrp_data_err: sort error, corruption in data structure
    // corrupt data
    {335544323, 8961},  // isc_bad_db_format: file X is not a valid database
    {335544335, 8962},  // isc_db_corrupt
    {335544405, 8962},  // isc_badpage: checksum error on database page
    {335544649, 8962},  // isc_bad_checksum
    {335544650, 8962},  // isc_page_type_err
    {335544406, 8965},  // isc_badindex: index is broken
    // input and output
    {335545107, 10245}, // isc_already_opened: the file is held by another engine instance
    {335544992, 9219},  // isc_lock_dir_access: cannot access lock files directory
    {335544736, 9217},  // isc_io_read_err
    {335544737, 9218},  // isc_io_write_err
    {335544738, 9220},  // isc_io_delete_err
    {335544734, 9221},  // isc_io_open_err
    {335544733, 9221},  // isc_io_create_err
    {335544739, 9221},  // isc_io_access_err
    {335544344, 9221},  // isc_io_error
    // limits
    {335544430, 9473},  // isc_virmemexh: unable to allocate memory
    {335544676, 9473},  // isc_sort_mem_err
    // integrity
    {335544665, 9729},  // isc_unique_key_violation
    {335544349, 9729},  // isc_no_dup: duplicate value in unique index
    {335544838, 9733},  // isc_foreign_key_target_doesnt_exist: master record missing
    {335544839, 9734},  // isc_foreign_key_references_present: master has detail records
    {335544466, 9734},  // isc_foreign_key
    // invalid request
    {335544916, 9985},  // isc_numeric_out_of_range
    {335544779, 9985},  // isc_exception_integer_overflow
    {335544775, 9985},  // isc_exception_float_overflow
    {335544471, 9997},  // isc_indexnotdefined
    {336068656, 9997},  // isc_dyn_index_not_found
    {335544375, 10014}, // isc_unavailable: unavailable database
    // lock conflicts
    {335544453, 10243}, // isc_obj_in_use
    {335544510, 10249}, // isc_lock_timeout
    {335544345, 10241}, // isc_lock_conflict
    {335544476, 10241}, // isc_record_lock
    {335544451, 10259}, // isc_update_conflict
    {335544336, 10255}, // isc_deadlock
    {335544332, 10257}, // isc_bad_trans_handle: no transaction started
    // configuration
    {335544580, 11010}, // isc_dsql_relation_err: table unknown
    {335544395, 11010}, // isc_relnotdef
    // network
    {335544719, 11265}, // isc_net_init_error
    {335544744, 11266}, // isc_max_att_exceeded
    {335544726, 11275}, // isc_net_read_err
    {335544727, 11275}, // isc_net_write_err
    {335544648, 11275}, // isc_conn_lost
    {335544741, 11275}, // isc_lost_db_connection
    {335544856, 11275}, // isc_att_shutdown
    {335544721, 11275}, // isc_network_error
};

struct CodeText
{
    int code;
    const char16_t *text;
};

constexpr CodeText kTexts[] = {
    {8449, u"Um arquivo do sistema não pode ser aberto."},
    {8451, u"Estrutura de dados corrompida."},
    {8961, u"Cabeçalho da tabela/índice '%s' está corrompido."},
    {8962, u"A tabela está corrompida."},
    {8963, u"Arquivo Memo/BLOB corrompido."},
    {8964, u"Bitmap corrompido ( Erro Interno )."},
    {8965, u"Índice da tabela está corrompido."},
    {8966, u"Arquivo de bloqueio corrompido."},
    {8967, u"Arquivo de família corrompido."},
    {8968, u"Arquivo .VAL faltando ou corrompido."},
    {8969, u"Formato de arquivo-índice desconhecido."},
    {9217, u"Erro de leitura."},
    {9218, u"Erro de escrita."},
    {9219, u"Não é possível acessar o diretório."},
    {9220, u"Não é possível realizar a operação de remoção do arquivo."},
    {9221, u"Não é possível acessar o arquivo."},
    {9222, u"O acesso à tabela está desativado devido a um erro anterior."},
    {9473, u"Memória insuficiente para esta operação."},
    {9479, u"A tabela está cheia."},
    {9729, u"Registro já Existente.\nCampo chave duplicado."},
    {9985, u"O número está fora dos limites aceitáveis."},
    {9997, u"Índice da tabela não existe."},
    {10014, u"Banco de dados desconhecido."},
    {10018, u"Diretório Inválido.\n'%s'"},
    {10241, u"Registro bloqueado por outro usuário."},
    {10242, u"O desbloqueio não foi bem-sucedido."},
    {10243, u"A tabela não está acessível."},
    {10244, u"O diretório não está acessível."},
    {10245, u"O arquivo esta bloqueado."},
    {10246, u"O diretório está bloqueado."},
    {10247, u"O Registro já está bloqueado nesta sessão."},
    {10248, u"O objeto não está bloqueado."},
    {10249, u"Tempo de bloqueio excessivo."},
    {10250, u"O grupo da chave está bloqueado."},
    {10251, u"O bloqueio da tabela foi perdido."},
    {10252, u"O acesso exclusivo foi perdido."},
    {10253, u"A tabela não pode ser aberta em modo exclusivo."},
    {10254, u"Há um conflito de bloqueio de registro nesta  sessão."},
    {10255, u"Ocorreu um impasse de bloqueio."},
    {10256, u"Uma transação de usuário está atualmente em progresso."},
    {10257, u"Nenhuma transação de usuário está atualmente em progresso."},
    {10258, u"O bloqueio de registro não foi bem-sucedido."},
    {10259, u"A edição não pode ser concretizada porque outro usuário alterou o registro."},
    {10260, u"A edição não pode ser concretizada porque outro usuário cancelou ou movimentou o registro."},
    {11010, u"Tabela não existe ou não foi encontrada no banco de dados."},
    {11011, u"Diretório '%s'\rnão existe ou não foi encontrado."},
    {11265, u"A inicialização da rede não foi bem-sucedida."},
    {11266, u"O limite de usuários na rede foi ultrapassado."},
    {11267, u"Versão errada do arquivo .NET."},
    {11268, u"Não é possível bloquear o arquivo na rede."},
    {11269, u"O diretório não é pessoal."},
    {11270, u"Estão sendo usados múltiplos arquivos .NET."},
    {11271, u"Erro de rede desconhecido."},
    {11272, u"Não está inicializado para acessar os arquivos da rede."},
    {11273, u"O SHARE não foi carregado. Ele é necessário para compartilhar os arquivos locais."},
    {11274, u"Você não esta em uma rede, não esta conectado a ela."},
    {11275, u"A comunicação com o servidor SQL foi perdida."},
    {11276, u"A comunicação com o servidor IDAPi foi perdida."},
};

// The file an engine message names: I/O errors quote it ('for file "/x/y.fdb"'), the header
// check does not ("file /x/y.fdb is not a valid database"). The message's first line when none.
QString fileNameIn(const QString &message)
{
    const QString firstLine = message.section(u'\n', 0, 0);
    static const QRegularExpression patterns[] = {
        QRegularExpression(uR"re(file "([^"]+)")re"_s),
        QRegularExpression(u"file (.+) is not a valid database"_s),
        QRegularExpression(u"for file (.+?);"_s),
    };
    for (const QRegularExpression &re : patterns) {
        const QRegularExpressionMatch m = re.match(firstLine);
        if (m.hasMatch())
            return m.captured(1);
    }
    return firstLine;
}

QString directoryOf(const QString &fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    if (slash < 0)
        return fileName;
    return slash == 0 ? fileName.left(1) : fileName.left(slash);
}

} // namespace

int BdeErrorCode(const std::vector<std::intptr_t> &gdsCodes)
{
    for (const CodeMapping &m : kCodeMappings) {
        if (std::find(gdsCodes.begin(), gdsCodes.end(), m.gdsCode) != gdsCodes.end())
            return m.bdeCode;
    }
    return 0;
}

std::optional<QString> BdeErrorText(int code, const QString &engineMessage)
{
    const auto it = std::find_if(std::begin(kTexts), std::end(kTexts), [code](const CodeText &t) { return t.code == code; });
    if (it == std::end(kTexts))
        return std::nullopt;
    QString text = QString::fromUtf16(it->text);
    switch (code) {
    case 8961:
        text.replace(u"%s"_s, fileNameIn(engineMessage));
        break;
    case 10018:
    case 11011:
        text.replace(u"%s"_s, directoryOf(fileNameIn(engineMessage)));
        break;
    default:
        break;
    }
    return text;
}

QString TrataErrosBDE(const std::exception &error, const QString &extra)
{
    const auto *engineError = dynamic_cast<const vireo::db::FbError *>(&error);
    if (!engineError)
        return u"Falha na atualização da tabela."_s;
    QString text = BdeErrorText(BdeErrorCode(engineError->gdsCodes()), engineError->message())
                       .value_or(u"Erro de acesso na Tabela. -> "_s + engineError->message());
    if (!extra.isEmpty())
        text += u'\r' + extra;
    return text;
}

} // namespace kvx
