/*
 * Builds a database of its own for each test and writes rows straight into its tables, without the
 * workflow's rules. SetUp creates the database in the test's temporary directory, then schema and
 * code lists, registers it for the session and adds the city hall and postal codes; the tables
 * must exist before the rows. The add helpers fill in default columns and all write through
 * insert. Rows are built from the owner down: addWork needs the owner's number, addCertificate the
 * key that addWork returned.
 */
#include "RegistrationFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/Schema.h"

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

void RegistrationDatabase::SetUp()
{
    params = vireo::test::newDatabaseParams(dir);
    db = db::Database::create(params);
    domain::Schema::cria(db);
    domain::ReferenceData::carrega(db);
    db::Session::registerDatabase(db);
    insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"12345678000199"_s},
                             {u"NM_PREFEITURA"_s, u"Prefeitura Municipal de São José"_s},
                             {u"ID_MUNICIPIO"_s, municipioPrefeitura()},
                             {u"NM_CIDADE"_s, u"São José dos Pinhais"_s},
                             {u"CS_UF"_s, u"PR"_s}});
    // The municipality has a six-digit code here, while the postal rows below refer to it by five
    // digits: "012340" against "01234".
    insert(u"TAB_MUNI"_s, {{u"ID_MUNIC"_s, u"012340"_s}, {u"NM_MUNIC"_s, u"Vila Teste"_s}});
    insert(u"TAB_CEP"_s, {{u"NU_CEP"_s, cepRua()},
                          {u"ID_TIPO_LOGR"_s, u"RUA"_s},
                          {u"TE_DESCRICAO_CEP"_s, u"DAS ACÁCIAS"_s},
                          {u"NM_BAIRRO"_s, u"JARDIM"_s},
                          {u"SG_UF"_s, u"SC"_s},
                          {u"ID_MUNI_PREV"_s, u"01234"_s},
                          {u"ID_PAF"_s, u"1"_s}});
    insert(u"TAB_CEP"_s, {{u"NU_CEP"_s, cepBairro()},
                          {u"ID_TIPO_LOGR"_s, u"AV"_s},
                          {u"TE_DESCRICAO_CEP"_s, u"CENTRO"_s},
                          {u"NM_BAIRRO"_s, u"CENTRO"_s},
                          {u"SG_UF"_s, u"SC"_s},
                          {u"ID_MUNI_PREV"_s, u"01234"_s}});
    // No municipality is inserted for 09999, so this code exists but leads to no municipality name
    // from this fixture.
    insert(u"TAB_CEP"_s, {{u"NU_CEP"_s, cepSemMunicipio()},
                          {u"ID_TIPO_LOGR"_s, u"RUA"_s},
                          {u"TE_DESCRICAO_CEP"_s, u"LONGE"_s},
                          {u"NM_BAIRRO"_s, u"FIM"_s},
                          {u"SG_UF"_s, u"SC"_s},
                          {u"ID_MUNI_PREV"_s, u"09999"_s}});
}

// Only the registration is undone here. The database object and the directory are members and go
// with the fixture, db first and dir last, since members are destroyed in reverse order of
// declaration.
void RegistrationDatabase::TearDown() { db::Session::unregisterDatabase(db); }

db::Value RegistrationDatabase::insert(const QString &table, const QVariantMap &values, const QString &returning)
{
    return vireo::test::insertRow(db, table, values, returning);
}

void RegistrationDatabase::addOwner(const QString &id, const QVariantMap &values)
{
    // The owner's kind follows from the length of the number: "12345678000199" has 14 characters
    // and gives "1", "12345678901" has 11 and gives "3", as does any other length.
    QVariantMap r{{u"ID_RESPONSAVEL"_s, id},
                  {u"CS_TIP_RESP"_s, id.size() == 14 ? u"1"_s : u"3"_s},
                  {u"NM_RESPONSAVEL"_s, u"PROPRIETÁRIO "_s + id},
                  {u"NM_ENDERECO"_s, u"RUA DAS FLORES"_s},
                  {u"NU_ENDERECO"_s, u"120"_s},
                  {u"NU_CEP"_s, cepRua()},
                  {u"CS_UF"_s, u"SC"_s}};
    // Inserting an existing key replaces its value, so the caller's values win over the defaults
    // above; a key not among them adds a column.
    for (auto it = values.begin(); it != values.end(); ++it)
        r.insert(it.key(), it.value());
    insert(u"RESPONSAVEL"_s, r);
}

int RegistrationDatabase::addWork(const QString &owner, const QDate &updated, const QVariantMap &values)
{
    QVariantMap w{{u"NM_OBRA"_s, u"RESIDÊNCIA"_s},
                  {u"NM_ENDERECO"_s, u"AVENIDA BRASIL"_s},
                  {u"NU_ENDERECO"_s, u"1500"_s},
                  {u"VL_AREA_CONSTR"_s, 80.0},
                  {u"DT_ATUALIZACAO"_s, QDateTime(updated, QTime(0, 0))}};
    for (auto it = values.begin(); it != values.end(); ++it)
        w.insert(it.key(), it.value());
    const int id = insert(u"OBRA"_s, w, u"ID_OBRA"_s).toInt();
    // The link can be written only now, because it needs the key the database gave the work. Its
    // kind follows the same length rule as in addOwner, so both rows agree unless the caller
    // overrode the owner's kind.
    insert(u"VINCULO"_s, {{u"ID_RESPONSAVEL"_s, owner},
                          {u"ID_OBRA"_s, id},
                          {u"CS_TIPO_RESPONSAVEL"_s, owner.size() == 14 ? u"1"_s : u"3"_s},
                          {u"TP_QUALIFIC_KELM"_s, u"51"_s}});
    return id;
}

int RegistrationDatabase::addCertificate(int work, const QString &number, double area)
{
    // What comes back is the generated SEQUENCIAL_HABITESE, not the certificate's number passed
    // in.
    return insert(u"HABITESE"_s,
                  {{u"ID_OBRA"_s, work}, {u"ID_HABITESE"_s, number}, {u"AREA"_s, area}, {u"CS_TIP_HABITESE"_s, u"P"_s}},
                  u"SEQUENCIAL_HABITESE"_s)
        .toInt();
}

} // namespace vireo::registration::test
