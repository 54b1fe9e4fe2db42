/*
 * Holds the rules behind the system configuration: who may edit, which database is chosen, which
 * document templates apply, and how the city hall record and its two number generators are saved.
 * The database path and the templates live in an INI file beside the program, the rest in the
 * database. Confirming ties these together: it resolves the location, checks the numbers and the
 * record, and only then writes, first to the database and then to the INI file. Failures travel
 * back as message texts, where an empty text means success.
 */
#include "vireo/host/SystemConfiguration.h"

#include "qor/Clipper.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/UpdateSql.h"
#include "vireo/domain/CamposDoDataSet.h"
#include "vireo/domain/Criticas.h"
#include "vireo/domain/Funcoes.h"
#include "vireo/domain/Paths.h"
#include "vireo/os/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

const QString kPath = u"PATH"_s;
const QString kServer = u"SERVER"_s;
const QString kPermitSection = u"TEMPLATE_ALVARA"_s;
const QString kCertificateSection = u"TEMPLATE_HABITESE"_s;

QString text(const domain::CamposRegistro &r, const char16_t *field)
{
    return r.valor(QString::fromUtf16(field)).toString();
}

bool blank(const domain::CamposRegistro &r, const char16_t *field) { return qor::Empty(text(r, field)); }

// The CEP as the postal table keys it: its number, eight digits with leading zeros.
QString cepKey(const QString &cep) { return qor::Strzero(qor::Val(cep), 8); }

// Cuts the value to the field's declared size, so a longer text from the postal table fits; a size
// of 0 means no limit.
void setText(db::DataSet &ds, const QString &field, const QString &value)
{
    db::Field *f = ds.fieldByName(field);
    f->setValue(f->size() > 0 ? value.left(f->size()) : value);
}

} // namespace

SystemConfiguration::SystemConfiguration(Environment environment) : m_env(std::move(environment)) {}

QString SystemConfiguration::iniFile() const { return m_env.applicationDirectory + u"Vireo.INI"_s; }

// Without a connection the access level is not looked at. With one, level 2 or higher is needed.
bool SystemConfiguration::canEdit() const { return !m_env.connected || m_env.accessLevel > 1; }

// Unlike canEdit, this asks for level 2 even without a connection.
bool SystemConfiguration::numberFieldEnabled(bool checked) const { return checked && m_env.accessLevel >= 2; }

// Leaving the connection page while still unconnected gets its own result, so the caller can tell
// it from an ordinary cancel.
SystemConfiguration::Result SystemConfiguration::cancelResult(bool onConnectionPage) const
{
    return onConnectionPage && !m_env.connected ? CancelledWithoutConnection : Cancelled;
}

SystemConfiguration::Location SystemConfiguration::locationOf(const QString &databasePath)
{
    Location l;
    // An empty path counts as local. The conditional below then picks the one member that receives
    // the path; the other keeps its default.
    l.local = databasePath.isEmpty() || domain::VireoLib::ELocal(databasePath);
    (l.local ? l.localPath : l.remoteAddress) = databasePath;
    return l;
}

// Returns the first name that exists, so Vireo.idb wins when both files are present, and an empty
// string when neither is.
QString SystemConfiguration::databaseOfDataFolder(const QString &applicationDirectory)
{
    const QString data = applicationDirectory + u"Data"_s + QDir::separator();
    for (const QString &name : {u"Vireo.idb"_s, u"Vireo.gdb"_s}) {
        if (QFileInfo::exists(data + name))
            return data + name;
    }
    return QString();
}

// Fills either the path or the error. A local choice names an existing file or falls back to the
// data folder; a remote one is checked for its form only, without contacting the server.
SystemConfiguration::Resolved SystemConfiguration::resolve(const Location &choice) const
{
    Resolved r;
    if (choice.local) {
        // A database kept elsewhere on this machine stays where it is.
        const QString kept = choice.localPath.trimmed();
        // The kept path must be a regular file. If it is blank, a directory or no longer there,
        // the data folder is searched instead.
        if (!kept.isEmpty() && domain::VireoLib::ELocal(kept) && QFileInfo(kept).isFile()) {
            r.path = kept;
            return r;
        }
        r.path = databaseOfDataFolder(m_env.applicationDirectory);
        if (r.path.isEmpty())
            r.error = u"BD do VireoPref não encontrado no caminho \r"_s + m_env.applicationDirectory + u"Data"_s
                      + QDir::separator();
        return r;
    }
    const QString address = choice.remoteAddress.trimmed();
    // A server's address names the server and, after a colon, the path on it.
    if (address.isEmpty() || !address.contains(u':') || domain::VireoLib::ELocal(address))
        r.error = u"Endereço do Banco de Dados Remoto inválido."_s;
    else
        r.path = address;
    return r;
}

QString SystemConfiguration::defaultTemplate(const QString &sampleName) const
{
    const QString file = m_env.applicationDirectory + sampleName;
    return QFileInfo::exists(file) ? file : QString();
}

// The default applies only when the INI file has no entry at all; an existing entry is returned
// without checking that its file exists. certificateTemplate follows the same rule.
QString SystemConfiguration::permitTemplate() const
{
    const os::IniFile ini(iniFile());
    return ini.valueExists(kPermitSection, kPath) ? ini.readString(kPermitSection, kPath)
                                                  : defaultTemplate(u"Alvara_Padrao.htm"_s);
}

QString SystemConfiguration::certificateTemplate() const
{
    const os::IniFile ini(iniFile());
    return ini.valueExists(kCertificateSection, kPath) ? ini.readString(kCertificateSection, kPath)
                                                       : defaultTemplate(u"Habitese_Padrao.htm"_s);
}

QString SystemConfiguration::cityHallSql()
{
    return u"SELECT ID_PREFEITURA, CODIGO, NM_PREFEITURA, NM_ENDERECO, "
           u"NU_ENDERECO, COMPL_ENDERECO, NM_BAIRRO, NU_CEP, ID_MUNICIPIO, "
           u"NM_CIDADE, CS_UF, NU_TELEFONE, TE_EMAIL, ID_DEPARTAMENTO, "
           u"CS_SEQ_ALVARA, CS_SEQ_HABITESE\n"
           u"FROM PREFEITURA Prefeitura"_s;
}

// The statements use the column names of cityHallSql as parameters, so a column added there has to
// be added to both the insert and the update as well.
void SystemConfiguration::setUpdateStatements(db::UpdateSql &update)
{
    // Our data layer binds an empty text as null.
    const QString number = u"COALESCE(CAST(:NU_ENDERECO AS VARCHAR(10)), '')"_s;
    const QString complement = u"COALESCE(CAST(:COMPL_ENDERECO AS VARCHAR(10)), '')"_s;
    update.setInsertSql(
        u"INSERT INTO PREFEITURA (ID_PREFEITURA, CODIGO, NM_PREFEITURA, NM_ENDERECO, NU_ENDERECO, "
        u"COMPL_ENDERECO, NM_BAIRRO, NU_CEP, ID_MUNICIPIO, NM_CIDADE, CS_UF, NU_TELEFONE, TE_EMAIL, "
        u"ID_DEPARTAMENTO, CS_SEQ_ALVARA, CS_SEQ_HABITESE)\n"
        u"VALUES (:ID_PREFEITURA, :CODIGO, :NM_PREFEITURA, :NM_ENDERECO, %1, %2, :NM_BAIRRO, :NU_CEP, "
        u":ID_MUNICIPIO, :NM_CIDADE, :CS_UF, :NU_TELEFONE, :TE_EMAIL, :ID_DEPARTAMENTO, :CS_SEQ_ALVARA, "
        u":CS_SEQ_HABITESE)"_s.arg(number, complement));
    // The row is found by its old key, because ID_PREFEITURA is itself among the columns being
    // changed.
    update.setModifySql(
        u"UPDATE PREFEITURA SET ID_PREFEITURA = :ID_PREFEITURA, CODIGO = :CODIGO, "
        u"NM_PREFEITURA = :NM_PREFEITURA, NM_ENDERECO = :NM_ENDERECO, NU_ENDERECO = %1, "
        u"COMPL_ENDERECO = %2, NM_BAIRRO = :NM_BAIRRO, NU_CEP = :NU_CEP, ID_MUNICIPIO = :ID_MUNICIPIO, "
        u"NM_CIDADE = :NM_CIDADE, CS_UF = :CS_UF, NU_TELEFONE = :NU_TELEFONE, TE_EMAIL = :TE_EMAIL, "
        u"ID_DEPARTAMENTO = :ID_DEPARTAMENTO, CS_SEQ_ALVARA = :CS_SEQ_ALVARA, "
        u"CS_SEQ_HABITESE = :CS_SEQ_HABITESE\n"
        u"WHERE ID_PREFEITURA = :OLD_ID_PREFEITURA"_s.arg(number, complement));
    update.setDeleteSql(u"DELETE FROM PREFEITURA WHERE ID_PREFEITURA = :OLD_ID_PREFEITURA"_s);
}

// Returns true only when it has started a new record. That happens when the table is empty and can
// be modified; the record is then left in insert state, unposted, until confirm posts it.
bool SystemConfiguration::openCityHall(db::DataSet &cityHall)
{
    cityHall.open();
    cityHall.first();
    if (!cityHall.isEmpty() || !cityHall.canModify())
        return false;
    cityHall.insert();
    // Both sequence flags start as "F", so a new record does not carry them as null.
    cityHall.fieldByName(u"CS_SEQ_ALVARA"_s)->setValue(u"F"_s);
    cityHall.fieldByName(u"CS_SEQ_HABITESE"_s)->setValue(u"F"_s);
    return true;
}

// Runs the checks in table order and returns the first message, so the order of the rows decides
// which problem the user sees first. A row has either a message for a blank field or a lookup.
// Each lookup row stands after the blank check of the same field and can therefore count on a
// value.
QString SystemConfiguration::checkCityHall(const domain::CamposRegistro &r)
{
    struct Check
    {
        const char16_t *field;
        const char16_t *message; // when the field is blank
        QString (*lookup)(const QString &value); // else: the message of a failed lookup

    };
    static const std::array<Check, 11> checks{{
        {u"ID_PREFEITURA", u"CNPJ é campo obrigatório.", nullptr},
        {u"NM_PREFEITURA", u"NOME é campo obrigatório.", nullptr},
        {u"NU_CEP", u"CEP é campo obrigatório.", nullptr},
        {u"NU_CEP", nullptr,
         [](const QString &cep) {
             // Only the message matters here; the address found is dropped. fillAddressFromCep is
             // what copies it into the record.
             domain::rCep found;
             return domain::VireoLib::CriticaCep(cepKey(cep), found);
         }},
        {u"NM_ENDERECO", u"ENDEREÇO é campo obrigatório.", nullptr},
        {u"NU_ENDERECO", u"NUMERO é campo obrigatório.", nullptr},
        {u"NM_BAIRRO", u"BAIRRO é campo obrigatório.", nullptr},
        {u"ID_MUNICIPIO", u"MUNICÍPIO é campo obrigatório.", nullptr},
        {u"ID_MUNICIPIO", nullptr,
         [](const QString &code) {
             return domain::VireoLib::MunicipioValido(code) ? QString() : u"MUNICÍPIO não cadastrado na tabela."_s;
         }},
        {u"NM_CIDADE", u"CIDADE é campo obrigatório.", nullptr},
        {u"CS_UF", u"UF é campo obrigatório.", nullptr},
    }};
    for (const Check &c : checks) {
        if (!c.lookup) {
            if (blank(r, c.field))
                return QString::fromUtf16(c.message);
            continue;
        }
        const QString failure = c.lookup(text(r, c.field));
        if (!failure.isEmpty())
            return failure;
    }
    return QString();
}

// Works only while the record is being edited. A blank CEP clears the five address fields and
// returns no message. Otherwise the lookup's message is returned whether or not the fields were
// filled.
QString SystemConfiguration::fillAddressFromCep(db::DataSet &cityHall)
{
    static const std::array<QString, 5> parts{u"NM_ENDERECO"_s, u"NM_BAIRRO"_s, u"ID_MUNICIPIO"_s, u"NM_CIDADE"_s,
                                               u"CS_UF"_s};
    if (!cityHall.isEditing())
        return QString();
    const QString cep = qor::AllTrim(cityHall.fieldByName(u"NU_CEP"_s)->asString());
    if (cep.isEmpty()) {
        for (const QString &p : parts)
            cityHall.fieldByName(p)->clear();
        return QString();
    }
    domain::rCep found;
    const QString message = domain::VireoLib::CriticaCep(cepKey(cep), found);
    // A code the table does not know leaves what was typed.
    if (!found.IdMuniPrev.isEmpty() || !found.SgUf.isEmpty() || !found.NmBairro.isEmpty()) {
        // Same order as the field names in parts, since the loop pairs them by index. An empty
        // value here overwrites what the field held.
        const std::array<QString, 5> values{found.TeDescricaoCep, found.NmBairro, found.IdMuniPrev, found.NmMunic,
                                            found.SgUf};
        for (size_t i = 0; i < parts.size(); ++i)
            setText(cityHall, parts[i], values[i]);
    }
    return message;
}

std::int32_t SystemConfiguration::generatorValue(const QString &generator)
{
    return domain::Funcoes::PegaGenerator(generator);
}

// An empty result has two meanings: nothing to set, because the field is unchanged or blank, or a
// refused text. Only the latter writes to error, so callers have to look there, and it must be
// empty beforehand.
std::optional<std::int32_t> SystemConfiguration::numberToSet(const NumberField &field, const QString &label,
                                                             QString *error)
{
    const QString t = field.text.trimmed();
    if (!field.changed || t.isEmpty())
        return std::nullopt;
    // Ten digits are enough for 2147483647 and always fit a 64-bit integer, so the range test
    // below is exact: 9999999999 converts and is then refused. Signs fail the digit test, and the
    // limit of 128 keeps out digits of other scripts, which isDigit accepts.
    bool ok = t.size() <= 10;
    for (QChar c : t)
        ok = ok && c.isDigit() && c.unicode() < 128;
    const qint64 value = ok ? t.toLongLong(&ok) : -1;
    if (!ok || value > std::numeric_limits<std::int32_t>::max()) {
        *error = u"Informe em %1 um número inteiro entre 0 e 2147483647."_s.arg(label);
        return std::nullopt;
    }
    return std::int32_t(value);
}

// Every check comes before the first write, so an error returned here leaves the posted record,
// the generators and the INI file as they were. Without a data set the numbers and the record are
// skipped, and only the location and templates are saved.
SystemConfiguration::Outcome SystemConfiguration::confirm(const Choices &choices, db::DataSet *cityHall) const
{
    Outcome out;
    // Who may not change the configuration changes nothing by confirming it either.
    if (!canEdit())
        return out;
    const Resolved location = resolve(choices.location);
    if (!location.error.isEmpty()) {
        out.error = location.error;
        return out;
    }
    std::optional<std::int32_t> permit;
    std::optional<std::int32_t> certificate;
    if (cityHall) {
        permit = numberToSet(choices.permitNumber, u"Último Alvará"_s, &out.error);
        if (out.error.isEmpty())
            certificate = numberToSet(choices.certificateNumber, u"Último Habite-se"_s, &out.error);
        // Tests the shared error text, not the optionals, since an empty optional may simply mean
        // an unchanged number.
        if (!out.error.isEmpty())
            return out;
        if (cityHall->isEditing()) {
            cityHall->updateRecord();
            // Nulls in these two become empty texts before the check. A blank NU_ENDERECO is still
            // refused there as a required field, whereas COMPL_ENDERECO is not checked and may
            // stay empty.
            for (const QString &f : {u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s}) {
                if (db::isNull(cityHall->fieldByName(f)->value()))
                    cityHall->fieldByName(f)->setValue(u""_s);
            }
            out.error = checkCityHall(domain::CamposDoDataSet(*cityHall));
            if (!out.error.isEmpty())
                return out;
            // Posted before the generators change, so a record that is refused cannot leave the
            // numbering altered.
            cityHall->post();
        }
        // A generator that is missing is left alone.
        if (permit)
            domain::Funcoes::AlteraGenerator(permitGenerator(), *permit);
        if (certificate)
            domain::Funcoes::AlteraGenerator(certificateGenerator(), *certificate);
    }
    // A blank template choice keeps the entry already in the file instead of erasing it.
    const os::IniFile ini(iniFile());
    if (!choices.certificateTemplate.trimmed().isEmpty())
        ini.writeString(kCertificateSection, kPath, choices.certificateTemplate.trimmed());
    if (!choices.permitTemplate.trimmed().isEmpty())
        ini.writeString(kPermitSection, kPath, choices.permitTemplate.trimmed());
    out.location = location.path;
    // Compared with the stored path before overwriting it. Only a real change asks the caller to
    // reconnect; saving the same location again leaves the result at its default.
    if (location.path != ini.readString(kServer, kPath)) {
        ini.writeString(kServer, kPath, location.path);
        out.result = Reconnect;
    }
    return out;
}

} // namespace vireo::host
