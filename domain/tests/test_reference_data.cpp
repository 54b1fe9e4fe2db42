/*
 * Tests the reference data and the creation of a new database with its first administrator. The
 * sample rows are examined in memory first, then CriaBanco runs on a file in a temporary directory
 * and the tables are queried for the same rows. ReferenceData is thus both subject and expected
 * value, which works because the sample repeats exactly for the same seed. The remaining tests
 * cover refused input, an existing file left unchanged, and the rules for logins and passwords.
 */
#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/Schema.h"
#include "vireo/test/TestDatabase.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;

TEST(ReferenceData, TheCepSampleLooksLikeARealTable)
{
    const std::vector<CepRow> rows = ReferenceData::amostraCep();
    const QSet<QString> types{u"Rua"_s, u"Avenida"_s, u"Travessa"_s, u"Alameda"_s, u"Praça"_s,
                              u"Largo"_s, u"Viela"_s, u"Estrada"_s, u"Rodovia"_s};
    QSet<QString> codes, municipalities;
    for (const Municipio &m : ReferenceData::municipios()) {
        EXPECT_EQ(m.idMunic.size(), 6);
        EXPECT_LE(m.nmMunic.size(), 30);
        // Postal-code rows refer to a town by the first five characters of its six-character code,
        // so the set holds that shortened form.
        municipalities.insert(m.idMunic.left(5));
    }
    QHash<QString, int> perMunicipality, districts;
    const QRegularExpression eightDigits(u"^\\d{8}$"_s);
    for (const CepRow &r : rows) {
        EXPECT_TRUE(eightDigits.match(r.nuCep).hasMatch()) << r.nuCep.toStdString();
        // A repeated code would make a lookup by NU_CEP return two rows, where the database test
        // below expects one.
        EXPECT_FALSE(codes.contains(r.nuCep)) << r.nuCep.toStdString();
        codes.insert(r.nuCep);
        EXPECT_TRUE(municipalities.contains(r.idMuniPrev)) << r.idMuniPrev.toStdString();
        EXPECT_EQ(r.sgUf, u"PR"_s);
        EXPECT_EQ(r.idPaf.size(), 8);
        ++perMunicipality[r.idMuniPrev];
        // A code ending in 000 has no street, so the type, street and district checks below do not
        // apply to it and it adds nothing to the district count.
        if (r.nuCep.endsWith(u"000"_s))
            continue; // a town's general code, without street
        EXPECT_TRUE(types.contains(r.idTipoLogr)) << r.idTipoLogr.toStdString();
        // They fit the work's and the owner's address columns as they are copied there.
        EXPECT_LE(r.teDescricaoCep.size(), 55) << r.teDescricaoCep.toStdString();
        // TAB_CEP itself has room for 60 characters of district, but NM_BAIRRO in OBRA and
        // RESPONSAVEL has 20, so the narrower width is the limit.
        EXPECT_LE(r.nmBairro.size(), 20) << r.nmBairro.toStdString();
        EXPECT_FALSE(r.teDescricaoCep.isEmpty());
        if (r.idMuniPrev == ReferenceData::municipioPrincipal().idMunic.left(5))
            ++districts[r.nmBairro];
    }
    const int main = perMunicipality.value(ReferenceData::municipioPrincipal().idMunic.left(5));
    EXPECT_GE(main, 2000);
    EXPECT_LE(main, 5000);
    EXPECT_GE(districts.size(), 20);
    // The loop has already checked that the towns used are known ones, so equal counts mean equal
    // sets.
    EXPECT_EQ(perMunicipality.size(), municipalities.size()); // every town has at least its general code

    // The same sample every time; another seed gives another one.
    const std::vector<CepRow> again = ReferenceData::amostraCep();
    // The sizes must agree before the loop uses one index for both vectors.
    ASSERT_EQ(again.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(again[i].teDescricaoCep, rows[i].teDescricaoCep) << i;
    const std::vector<CepRow> other = ReferenceData::amostraCep(7);
    // A different length already counts as a difference and skips the loop. Otherwise the loop
    // ends at the first street that differs, and the index stays within both vectors.
    bool differs = other.size() != rows.size();
    for (size_t i = 0; !differs && i < rows.size(); ++i)
        differs = other[i].teDescricaoCep != rows[i].teDescricaoCep;
    EXPECT_TRUE(differs);
}

TEST(CriaBanco, ANewDatabaseArrivesReadyForItsFirstLogin)
{
    vireo::test::TempDir dir;
    db::Database db = CriaBanco(vireo::test::newDatabaseParams(dir), u"admin"_s, u"abc123"_s);

    const auto users = db.queryAll(u"SELECT ID_USUARIO, CS_ACESSO, ID_PASS, TX_NOME FROM USUARIOS"_s);
    ASSERT_EQ(users.size(), 1u);
    // The login was passed as admin and must be stored in upper case.
    EXPECT_EQ(users[0][0].toString(), u"ADMIN"_s);
    EXPECT_EQ(users[0][1].toInt(), 3);
    // ID_PASS is checked through verify() and not compared with the plain password, because the
    // column holds a hash.
    EXPECT_TRUE(PasswordHash::verify(users[0][2].toString(), u"abc123"_s));
    EXPECT_FALSE(users[0][3].toString().isEmpty());
    // Double quotes delimit a string here, as SQL dialect 1 allows; under dialect 3 they would
    // name a column.
    EXPECT_EQ(db.scalar(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = \"VERSAO_BANCO\""_s).toString(), u"9"_s);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM PREFEITURA"_s).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = ?"_s, {ReferenceData::itemAmostra()})
                  .toString(),
              ReferenceData::notaAmostra());

    // The registration view's code lists.
    const auto kinds = db.queryAll(u"SELECT CS_ELEM, NM_ELEM FROM TAB_COD_DIV TAB_COD_DIV WHERE  CS_TAB = '48' "
                                   u"AND CS_ELEM <> '2' ORDER BY CS_ELEM"_s);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0][0].toString(), u"1"_s);
    EXPECT_EQ(kinds[1][0].toString(), u"3"_s);
    const auto qualifications = db.queryAll(
        u"SELECT CS_ELEM, NM_ELEM FROM TAB_COD_DIV TAB_COD_DIV WHERE   (CS_TAB = '35')     AND  ( (CS_ELEM = '51')  "
        u"OR  (CS_ELEM = '52')  OR  (CS_ELEM = '53')  OR  (CS_ELEM = '55') )  ORDER BY NM_ELEM"_s);
    ASSERT_EQ(qualifications.size(), 4u);
    // The rows are sorted by name and not by code, so positions 0 and 3 hold the first and last
    // names of the four.
    EXPECT_EQ(qualifications[0][1].toString(), u"CONSTRUTORA (Com registro no CREA)"_s);
    EXPECT_EQ(qualifications[3][1].toString(), u"PROPRIETÁRIO (Titular do Imóvel e da Obra)"_s);

    // The postal-code lookups of the validation rules find the sample's towns.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM TAB_CEP"_s).toInt(), int(ReferenceData::amostraCep().size()));
    for (const Municipio &m : ReferenceData::municipios()) {
        EXPECT_EQ(db.scalar(u"SELECT NM_MUNIC FROM TAB_MUNI WHERE SUBSTR(ID_MUNIC, 1, 5) = ?"_s, {m.idMunic.left(5)})
                      .toString(),
                  m.nmMunic);
        EXPECT_FALSE(db.queryAll(u"SELECT ID_MUNI_PREV FROM TAB_CEP WHERE ID_MUNI_PREV = ?"_s, {m.idMunic.left(5)})
                         .empty());
    }
    const CepRow street = ReferenceData::amostraCep()[10];
    const auto found = db.queryAll(u"SELECT ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO FROM TAB_CEP WHERE NU_CEP = ?"_s,
                                   {street.nuCep});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][1].toString(), street.teDescricaoCep);
    // Upper case, so that the lookup's street box (which types upper case) finds the streets.
    for (const CepRow &r : ReferenceData::amostraCep())
        ASSERT_EQ(r.teDescricaoCep, r.teDescricaoCep.toUpper()) << r.nuCep.toStdString();
}

TEST(CriaBanco, RefusesBadInputAndExistingFiles)
{
    vireo::test::TempDir dir;
    const db::ConnectionParams params = vireo::test::newDatabaseParams(dir);
    EXPECT_THROW(CriaBanco(params, u""_s, u"abc"_s), db::DbUsageError);
    EXPECT_THROW(CriaBanco(params, u"ADMIN"_s, u""_s), db::DbUsageError);
    EXPECT_FALSE(QFileInfo::exists(params.serverName));

    // Detaching ends the connection, so that no open attachment of this test can alter the file
    // between the two readings of its size.
    CriaBanco(params, u"ADMIN"_s, u"abc"_s).detach();
    const qint64 size = QFileInfo(params.serverName).size();
    EXPECT_THROW(CriaBanco(params, u"OUTRO"_s, u"abc"_s), db::DbUsageError);
    EXPECT_EQ(QFileInfo(params.serverName).size(), size);
}

TEST(CriaBanco, LoginAndPasswordRules)
{
    // Both functions return a message, which is empty when the text is accepted. Case and length
    // matter: ADMIN fails as a password while admin passes, and the nine letters of ABCDEFGHI are
    // refused for both uses although the eight characters of 12345678 pass. A blank or the letter
    // ω is refused in a login but accepted in a password.
    const struct
    {
        const char *text;
        bool loginOk;
        bool passwordOk;
    } cases[] = {
        {"ADMIN", true, false},   {"admin", true, true},      {"", false, false},   {"ABCDEFGHI", false, false},
        {"a b", false, true},     {"joão", true, true},       {"12345678", true, true}, {"ω", false, true},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CriticaLoginAdministrador(text).isEmpty(), c.loginOk) << c.text;
        EXPECT_EQ(CriticaSenhaAdministrador(text).isEmpty(), c.passwordOk) << c.text;
    }
    EXPECT_EQ(CriticaSenhaAdministrador(QString()), u"Deve ser informado uma senha."_s);
    const QString a = GeraSenha(), b = GeraSenha();
    EXPECT_EQ(a.size(), 8);
    EXPECT_TRUE(CriticaSenhaAdministrador(a).isEmpty());
    // Two calls in a row must differ, so a constant password would fail here.
    EXPECT_NE(a, b);
}
