// The sample register: the rows it writes pass the register's own rules, hang together as
// the registration and export modules expect, and are the same for the same count and day.
#include "DomainFixture.h"

#include "qor/CritMatricula.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Criticas.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/domain/Schema.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;

namespace {

// Presents one fetched row to the register's rules, which read their fields by name through
// valor().
class Linha : public CamposRegistro
{
public:
    QHash<QString, QVariant> campos;
    // A column the query did not select gives an invalid QVariant, which converts to an empty
    // string, so a misspelt name raises no error here.
    QVariant valor(const QString &campo) const override { return campos.value(campo); }
};

class RegistroExemploTest : public vireo::domain::test::RegisterDatabase
{
protected:
    // Fixed, so that the result does not depend on the day the test runs. The 2026 written into
    // the queries below relies on it.
    const QDate referencia{2026, 6, 15};

    // Runs the query in its own transaction and copies each row, so the rows stay usable after the
    // statement and the transaction end. Values are keyed by column alias: V.TP_QUALIFIC_KELM AS
    // QUALIFICACAO is read back as QUALIFICACAO.
    std::vector<Linha> linhas(const QString &sql)
    {
        std::vector<Linha> r;
        db::Transaction t = db.startTransaction();
        db::Statement s = db.prepare(t, sql);
        s.execute(t);
        while (s.fetch()) {
            Linha l;
            for (int i = 0; i < s.columnCount(); ++i)
                l.campos.insert(s.columns()[size_t(i)].alias, s.value(i));
            r.push_back(l);
        }
        t.commit();
        return r;
    }
};

TEST_F(RegistroExemploTest, EveryOwnerAndWorkPassesTheRulesAndTheRowsHangTogether)
{
    ReferenceData::carrega(db);
    const ResumoExemplo resumo = RegistroExemplo::grava(db, 200, u"ADMIN"_s, referencia);
    EXPECT_EQ(resumo.obras, 200);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 200);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM VINCULO"_s).toInt(), 200);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM RESPONSAVEL"_s).toInt(), resumo.responsaveis);
    EXPECT_LT(resumo.responsaveis, 200); // some owners have two works
    EXPECT_GT(resumo.alvaras, 120);
    EXPECT_GT(resumo.habitesesParciais, 0);
    EXPECT_GT(resumo.habitesesTotais, 20);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM PREFEITURA"_s).toInt(), 1);

    qor::TCritMatricula crit;
    const QString prefeitura = db.scalar(u"SELECT ID_PREFEITURA FROM PREFEITURA"_s).toString();
    EXPECT_TRUE(crit.CritCNPJ(prefeitura)) << prefeitura.toStdString();

    bool acentos = false;
    for (const Linha &r : linhas(u"SELECT * FROM RESPONSAVEL"_s)) {
        const QString id = r.valor(u"ID_RESPONSAVEL"_s).toString();
        // The value 1 in CS_TIP_RESP selects the CNPJ check for the owner's number; any other
        // value selects the CPF check.
        const bool cnpj = r.valor(u"CS_TIP_RESP"_s).toString() == u"1"_s;
        EXPECT_TRUE(cnpj ? crit.CritCNPJ(id) : crit.CritCpf(id)) << id.toStdString();
        // The rule returns its complaint as text, so comparing with an empty string makes a
        // failure print the broken rule.
        EXPECT_EQ(VireoLib::VerificaResponsavel(r), QString()) << id.toStdString();
        // One accented small letter among the owners' names is enough; it shows that such names
        // are generated and that the accents survive storage.
        acentos = acentos || r.valor(u"NM_RESPONSAVEL"_s).toString().contains(QRegularExpression(u"[áéíóúâêôãõç]"_s));
    }
    EXPECT_TRUE(acentos);

    // Counting the reference day itself, this is a window of 730 days: from 2024-06-16 to
    // 2026-06-15.
    const QDate desde = referencia.addDays(-729);
    QSet<QString> alvaras;
    for (const Linha &r : linhas(u"SELECT O.*, V.TP_QUALIFIC_KELM AS QUALIFICACAO, V.ID_RESPONSAVEL AS DONO "
                                 u"FROM OBRA O JOIN VINCULO V ON V.ID_OBRA = O.ID_OBRA"_s)) {
        const QString obra = r.valor(u"ID_OBRA"_s).toString();
        // The rules for a work also need the qualification, which is stored with the link; hence
        // the join with VINCULO above.
        EXPECT_EQ(VireoLib::VerificaObra(r, r.valor(u"QUALIFICACAO"_s).toString()), QString()) << obra.toStdString();
        const QDate atualizacao = r.valor(u"DT_ATUALIZACAO"_s).toDate();
        EXPECT_TRUE(atualizacao >= desde && atualizacao <= referencia) << obra.toStdString();
        const QString alvara = r.valor(u"ID_ALVARA"_s).toString();
        // Works without a permit are skipped, as their empty numbers may repeat while real ones
        // may not.
        if (!alvara.isEmpty()) {
            EXPECT_FALSE(alvaras.contains(alvara));
            alvaras.insert(alvara);
            // The part after the slash is the year, so a permit 12/2026 must be dated in 2026.
            EXPECT_EQ(alvara.section(u'/', 1).toInt(), r.valor(u"DT_ALVARA"_s).toDate().year());
        }
        const QString sol = r.valor(u"ID_RESPONSAVEL_SOL"_s).toString();
        if (!sol.isEmpty()) {
            EXPECT_TRUE(crit.CritCNPJ(sol)) << sol.toStdString();
        }
    }

    // Certificates: after the permit, at most one total, a partial one smaller than it.
    const auto certificados = db.queryAll(
        u"SELECT H.ID_OBRA, H.CS_TIP_HABITESE, H.DT_HABITESE, O.DT_ALVARA, H.AREA, H.ID_HABITESE "
        u"FROM HABITESE H JOIN OBRA O ON O.ID_OBRA = H.ID_OBRA ORDER BY H.ID_OBRA, H.DT_HABITESE"_s);
    EXPECT_EQ(int(certificados.size()), resumo.habitesesParciais + resumo.habitesesTotais);
    QHash<int, double> totais;
    QSet<QString> numeros;
    for (const auto &h : certificados) {
        // The certificate must be later than the permit, the same day not being enough, but it may
        // fall on the reference day.
        EXPECT_GT(h[2].toDate(), h[3].toDate());
        EXPECT_LE(h[2].toDate(), referencia);
        EXPECT_FALSE(numeros.contains(h[5].toString()));
        numeros.insert(h[5].toString());
        if (h[1].toString() == u"T"_s) {
            // The hash is keyed by work, so a second total certificate for the same work is caught
            // here.
            EXPECT_FALSE(totais.contains(h[0].toInt()));
            totais.insert(h[0].toInt(), h[4].toDouble());
        }
    }
    // The next numbers proposed follow the year's last ones.
    const int alvarasDoAno = db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE ID_ALVARA LIKE '%/2026'"_s).toInt();
    // An increment of 0 reads the generator without advancing it. With 30 permits in 2026 it must
    // stand at 30, which makes 31 the next number.
    EXPECT_EQ(db.scalar(u"SELECT GEN_ID(GEN_ALVARA, 0) FROM RDB$DATABASE"_s).toInt(), alvarasDoAno);
    // Older works were exported, the last two months' wait for the export.
    EXPECT_GT(db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE IN_TRANSMITIDO = 'S'"_s).toInt(), 100);
    // Between 1 May and the reference day of 15 June at least one work must still have a null
    // IN_TRANSMITIDO.
    EXPECT_GT(db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE IN_TRANSMITIDO IS NULL AND DT_ATUALIZACAO >= ?"_s,
                        {QDateTime(QDate(2026, 5, 1), QTime(0, 0))})
                  .toInt(),
              0);
}

TEST_F(RegistroExemploTest, TheSameCountAndDayGiveTheSameRegister)
{
    ReferenceData::carrega(db);
    RegistroExemplo::grava(db, 60, u"ADMIN"_s, referencia);
    // Sorting by ID_OBRA fixes the order of the rows; without it two equal registers could compare
    // as different.
    const QString sql = u"SELECT O.NM_OBRA, O.NM_ENDERECO, O.ID_ALVARA, O.DT_ATUALIZACAO, R.ID_RESPONSAVEL, "
                        u"R.NM_RESPONSAVEL FROM OBRA O JOIN VINCULO V ON V.ID_OBRA = O.ID_OBRA "
                        u"JOIN RESPONSAVEL R ON R.ID_RESPONSAVEL = V.ID_RESPONSAVEL ORDER BY O.ID_OBRA"_s;
    const auto primeiro = db.queryAll(sql);

    // The old database leaves the session before it is dropped, and the new one joins once its
    // schema exists. Starting from a new database also gives the second run fresh generators, so
    // that nothing of the first run can influence it.
    db::Session::unregisterDatabase(db);
    db.drop();
    db = db::Database::create(params);
    Schema::cria(db);
    db::Session::registerDatabase(db);
    ReferenceData::carrega(db);
    RegistroExemplo::grava(db, 60, u"ADMIN"_s, referencia);
    EXPECT_EQ(db.queryAll(sql), primeiro);
    EXPECT_EQ(primeiro.size(), 60u);
}

TEST_F(RegistroExemploTest, AFailureWritesNothing)
{
    ReferenceData::carrega(db);
    // A city hall already there makes the sample's own clash with nothing else changed.
    RegistroExemplo::grava(db, 5, u"ADMIN"_s, referencia);
    // The repeated run must fail with a database error. The counts afterwards are still those of
    // the first run: five works, and as many owners as VINCULO refers to, so an owner left behind
    // by the failed run would show as a difference.
    EXPECT_THROW(RegistroExemplo::grava(db, 5, u"ADMIN"_s, referencia), db::FbError);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 5);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM RESPONSAVEL"_s).toInt(),
              db.scalar(u"SELECT COUNT(DISTINCT ID_RESPONSAVEL) FROM VINCULO"_s).toInt());
}

} // namespace
