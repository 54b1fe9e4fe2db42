/*
 * Keeps the schema version in VIREO_INI, carries the database from one version to the next, and
 * clears OBRA rows without a DT_ATUALIZACAO. AtualizaParaVersao chooses a step by its target
 * number; apart from the empty step 3, each step does its work in one transaction through
 * inOneTransaction. The steps do not record the new number themselves, so the caller must follow
 * with AtualizaVersaoBanco. Columns and indexes are looked up before they are added, so those
 * already present are left alone. Failures come out as exceptions, except in DeletaObrasVazias,
 * which logs them.
 */
#include "vireo/domain/VersaoBanco.h"

#include "Library.h"
#include "vireo/domain/Estatisticas.h"
#include "vireo/domain/Schema.h"
#include "vireo/domain/SqlText.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/db/WorkScope.h"

#include <QStringList>

#include <exception>

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

using detail::applicationDatabase;

namespace {

// Runs a step's statements in one transaction on the application's database; the helpers it
// calls take part in it.
template <class F>
bool inOneTransaction(F &&step)
{
    db::Database db = applicationDatabase();
    db::WorkScope work(db);
    step(db);
    // An exception in the step skips this line, so nothing is committed here and the caller sees
    // the exception; false is never returned.
    work.commit();
    return true;
}

void execute(db::Database &db, const QString &sql)
{
    db.autoRun([&](db::Transaction &t) { t.executeImmediate(sql); });
}

// The order in which step 5 writes the descriptions of the printing view.
const QStringList kDescriptionOrder{
    u"ACRESCIMO_AREA"_s, u"ACRESCIMO_TIPO_CONSTRUCAO"_s, u"ACRESCIMO_TIPO_OCUPACAO"_s,
    u"AREA_EXISTENTE"_s, u"AREA_HABITESE"_s, u"BAIRRO_CONSTRUTOR"_s, u"BAIRRO_CO_PROPRIETARIO"_s,
    u"BAIRRO_PREFEITURA"_s, u"BAIRRO_PROPRIETARIO"_s, u"CEP_CONSTRUTOR"_s, u"CEP_CO_PROPRIETARIO"_s,
    u"CEP_OBRA"_s, u"CEP_PREFEITURA"_s, u"CEP_PROPRIETARIO"_s, u"CIDADE_CONSTRUTOR"_s,
    u"CIDADE_CO_PROPRIETARIO"_s, u"CIDADE_OBRA"_s, u"CIDADE_PREFEITURA"_s, u"CIDADE_PROPRIETARIO"_s,
    u"CLASSE_OBRA"_s, u"CONSTR_NOVA_AREA"_s, u"CONSTR_NOVA_TIPO_CONSTRUCAO"_s,
    u"CONSTR_NOVA_TIPO_OCUPACAO"_s, u"CREA_ENGENHEIRO_OBRA"_s, u"CREA_ENGENHEIRO_PROJETO"_s,
    u"DATA_ALVARA"_s, u"DATA_FIM_OBRA"_s, u"DATA_HABITESE"_s, u"DATA_INICIO_OBRA"_s, u"DEMOLICAO_AREA"_s,
    u"DEPARTAMENTO_PREFEITURA"_s, u"EMAIL_OBRA"_s, u"EMAIL_PREFEITURA"_s, u"EMAIL_PROPRIETARIO"_s,
    u"ENDERECO_CONSTRUTOR"_s, u"ENDERECO_CO_PROPRIETARIO"_s, u"ENDERECO_OBRA"_s, u"ENDERECO_PREFEITURA"_s,
    u"ENDERECO_PROPRIETARIO"_s, u"END_CONSTRUTOR_COMPL"_s, u"END_CONSTRUTOR_NUM"_s,
    u"END_CONSTRUTOR_RUA"_s, u"END_CO_PROPRIETARIO_COMPL"_s, u"END_CO_PROPRIETARIO_NUM"_s,
    u"END_CO_PROPRIETARIO_RUA"_s, u"END_OBRA_COMPL"_s, u"END_OBRA_NUM"_s, u"END_OBRA_RUA"_s,
    u"END_PREFEITURA_COMPL"_s, u"END_PREFEITURA_NUM"_s, u"END_PREFEITURA_RUA"_s,
    u"END_PROPRIETARIO_COMPL"_s, u"END_PROPRIETARIO_NUM"_s, u"END_PROPRIETARIO_RUA"_s,
    u"ESPECIFICACAO_OBRA"_s, u"DDD_FAX_OBRA"_s, u"FAX_OBRA"_s, u"DDD_FAX_PROPRIETARIO"_s,
    u"FAX_PROPRIETARIO"_s, u"IDENTIFICACAO_OBRA"_s, u"IDENTIFICACAO_PREFEITURA"_s,
    u"IDENTIFICACAO_PROPRIETARIO"_s, u"IDENT_CONSTRUTOR"_s, u"MUNICIPIO_CONSTRUTOR"_s,
    u"MUNICIPIO_CO_PROPRIETARIO"_s, u"MUNICIPIO_OBRA"_s, u"MUNICIPIO_PREFEITURA"_s,
    u"MUNICIPIO_PROPRIETARIO"_s, u"NOME_CONSTRUTOR"_s, u"NOME_ENGENHEIRO_OBRA"_s,
    u"NOME_ENGENHEIRO_PROJETO"_s, u"NOME_OBRA"_s, u"NOME_PREFEITURA"_s, u"NOME_PROPRIETARIO"_s,
    u"NUMERO_ALVARA"_s, u"NUMERO_ALVARA_ANTERIOR"_s, u"NUMERO_ART_OBRA"_s, u"NUMERO_ART_PROJETO"_s,
    u"NUMERO_HABITESE"_s, u"NUMERO_INDICACAO_FISCAL"_s, u"NUMERO_PAVIMENTOS"_s, u"NUMERO_PROCESSO"_s,
    u"NUMERO_UNIDADES"_s, u"OBSERVACAO_HABITESE"_s, u"OBSERVACAO_OBRA"_s, u"REFORMA_AREA"_s,
    u"REFORMA_TIPO_CONSTRUCAO"_s, u"REFORMA_TIPO_OCUPACAO"_s, u"SITUACAO_OBRA"_s, u"DDD_TEL_OBRA"_s,
    u"TELEFONE_OBRA"_s, u"TELEFONE_PREFEITURA"_s, u"DDD_TEL_PROPRIETARIO"_s, u"TELEFONE_PROPRIETARIO"_s,
    u"TIPO_CONSTRUTOR"_s, u"TIPO_HABITESE"_s, u"TIPO_PROPRIETARIO"_s, u"UF_CONSTRUTOR"_s,
    u"UF_CO_PROPRIETARIO"_s, u"UF_OBRA"_s, u"UF_PREFEITURA"_s, u"UF_PROPRIETARIO"_s, u"BAIRRO_OBRA"_s,
    u"DEMOLICAO_TIPO_CONSTRUCAO"_s, u"DEMOLICAO_TIPO_OCUPACAO"_s,
};

} // namespace

// Returns -1 when no version row exists and throws when the stored text is not an integer: " 8 "
// gives 8, while "8a" throws.
std::int32_t PegaVersaoBanco()
{
    db::Database db = applicationDatabase();
    const auto rows = db.autoRun([&](db::Transaction &t) {
        // The double quotes mark a string here, which Firebird accepts in SQL dialect 1; in
        // dialect 3 VERSAO_BANCO would be read as a column name.
        return t.queryAll(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = \"VERSAO_BANCO\""_s);
    });
    if (rows.empty())
        return -1;
    const QString text = rows.front().front().toString();
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw db::DbUsageError(u"'%1' não é um valor inteiro válido."_s.arg(text));
    return v;
}

// Inserts the version row when PegaVersaoBanco answers -1 and updates it otherwise; 9 is stored as
// the text '9'. Unreadable stored text makes that first read throw, so it is not overwritten.
void AtualizaVersaoBanco(std::int32_t versao)
{
    const QString value = SqlText::literal(QString::number(versao));
    const QString sql =
        PegaVersaoBanco() == -1
            ? u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES (\"VERSAO_BANCO\", "_s + value + u')'
            : u"UPDATE VIREO_INI SET TX_DESCRICAO = "_s + value + u" WHERE ID_ITEM = \"VERSAO_BANCO\""_s;
    db::Database db = applicationDatabase();
    db.autoRun([&](db::Transaction &t) { t.execute(sql); });
}

bool AtualizaParaVersao2()
{
    return inOneTransaction([](db::Database &db) {
        // Adding a column that exists is an error in Firebird, so each column is looked up first;
        // a database that already has one of them gets just the other.
        if (!ExisteCampo(u"OBRA"_s, u"NU_PAVIMENTO"_s))
            execute(db, u"ALTER TABLE OBRA ADD NU_PAVIMENTO SMALLINT"_s);
        if (!ExisteCampo(u"OBRA"_s, u"NU_UNIDADE"_s))
            execute(db, u"ALTER TABLE OBRA ADD NU_UNIDADE SMALLINT"_s);
    });
}

bool AtualizaParaVersao3()
{
    // Version 3 changed nothing in the database; the step keeps the numbering.
    return true;
}

bool AtualizaParaVersao4()
{
    return inOneTransaction([](db::Database &db) {
        if (ExisteGenerator(u"GEN_SELECT"_s))
            AlteraGenerator(u"GEN_SELECT"_s, 1);
        else
            CriaGenerator(u"GEN_SELECT"_s, 1);
        // Firebird guards generators with a right of their own: the registration list draws
        // GEN_SELECT through the application's account.
        execute(db, u"GRANT USAGE ON GENERATOR GEN_SELECT TO "_s + Schema::usuarioAplicacao());
        execute(db, u"DELETE FROM OBRA WHERE DT_ATUALIZACAO IS NULL"_s);
    });
}

bool AtualizaParaVersao5()
{
    return inOneTransaction([](db::Database &db) {
        struct Added
        {
            QString table, column, sql;
        };
        const Added added[] = {
            {u"OBRA"_s, u"NU_DDD_TEL"_s, u"ALTER TABLE OBRA ADD NU_DDD_TEL VARCHAR(4)"_s},
            {u"OBRA"_s, u"NU_DDD_FAX"_s, u"ALTER TABLE OBRA ADD NU_DDD_FAX VARCHAR(4)"_s},
            {u"RESPONSAVEL"_s, u"NU_DDD_TEL"_s, u"ALTER TABLE RESPONSAVEL ADD NU_DDD_TEL VARCHAR(4)"_s},
            {u"RESPONSAVEL"_s, u"NU_DDD_FAX"_s, u"ALTER TABLE RESPONSAVEL ADD NU_DDD_FAX VARCHAR(4)"_s},
        };
        // A view can be created only over columns that exist, so these additions must come before
        // the views below.
        for (const Added &a : added) {
            if (!ExisteCampo(a.table, a.column))
                execute(db, a.sql);
        }
        // The engine applies DDL within the transaction to the statements that follow it, so
        // the views can use the new columns before the commit.
        if (ExisteView(u"V_DADOS_EXPORTACAO"_s))
            execute(db, u"DROP VIEW V_DADOS_EXPORTACAO"_s);
        execute(db, Schema::createViewExportacao(5));
        if (ExisteView(u"V_DADOS_IMPRESSAO"_s))
            execute(db, u"DROP VIEW V_DADOS_IMPRESSAO"_s);
        execute(db, Schema::createViewImpressao(5));
        // Column descriptions belong to the view and vanish with DROP VIEW, so they are written
        // again once it has been created.
        for (const QString &column : kDescriptionOrder)
            AtualizaDescricao(u"V_DADOS_IMPRESSAO"_s, column, Schema::descricaoImpressao(column));
        // Dropping a view also drops the rights granted on it, so the application's account needs
        // them again.
        const QString app = Schema::usuarioAplicacao();
        execute(db, u"grant select, update, insert, delete on V_DADOS_IMPRESSAO to "_s + app);
        execute(db, u"grant select, update, insert, delete on V_DADOS_EXPORTACAO to "_s + app);
    });
}

bool AtualizaParaVersao6()
{
    return inOneTransaction([](db::Database &db) {
        execute(db, u"DELETE FROM PREFEITURA A WHERE (SELECT COUNT(B.ID_PREFEITURA) FROM PREFEITURA B "
                    u"WHERE B.ID_PREFEITURA = A.ID_PREFEITURA) > 1"_s);
        // An index of any name on PREFEITURA counts. The primary key brings an index of its own,
        // so a second run finds it and does not add another key.
        const bool hasIndex = db.autoRun([](db::Transaction &t) {
            return !t.queryAll(u"SELECT * FROM RDB$INDICES WHERE RDB$INDICES.RDB$RELATION_NAME = \"PREFEITURA\""_s)
                        .empty();
        });
        if (!hasIndex)
            execute(db, u"ALTER TABLE PREFEITURA ADD CONSTRAINT PK_PREFEITURA PRIMARY KEY (ID_PREFEITURA)"_s);
        execute(db, u"DELETE FROM RESPONSAVEL WHERE ID_RESPONSAVEL NOT IN (SELECT ID_RESPONSAVEL FROM VINCULO)"_s);
        execute(db, u"DELETE FROM OBRA WHERE DT_ATUALIZACAO IS NULL"_s);
    });
}

bool AtualizaParaVersao7()
{
    return inOneTransaction([](db::Database &db) {
        // The map runs from index name to the statement that creates it, and QMap yields the names
        // in sorted order, so the creation order is fixed.
        const QMap<QString, QString> indexes = Schema::indicesVersao7();
        for (auto it = indexes.begin(); it != indexes.end(); ++it) {
            const bool exists = db.autoRun([&](db::Transaction &t) {
                return t.scalar(u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"_s, {it.key()}).toInt() > 0;
            });
            if (!exists)
                execute(db, it.value());
        }
    });
}

// Adds the two unique indexes, and refuses the whole step when existing numbers are repeated,
// since a unique index cannot be built over them. Everything is checked before anything is
// created, so one message can name the repeats of both documents.
bool AtualizaParaVersao8()
{
    // Permit numbers of a new database are unique since version 6; an upgraded one only
    // checked them by rule, so it gets that index here too, with the certificate one.
    struct Unico {
        QString indice, tabela, coluna, documento, sql;
    };
    const Unico unicos[] = {
        {u"UNQ_OBRA_ID_ALVARA"_s, u"OBRA"_s, u"ID_ALVARA"_s, u"Alvará"_s, Schema::indiceAlvaraUnico()},
        {u"UNQ_HABITESE_ID_HABITESE"_s, u"HABITESE"_s, u"ID_HABITESE"_s, u"Habite-se"_s, Schema::indiceVersao8()},
    };
    return inOneTransaction([&](db::Database &db) {
        db::Transaction t = db.work();
        QStringList faltam, erros;
        for (const Unico &u : unicos) {
            // Where the index exists already, both the search for repeats and the creation are
            // passed over.
            if (t.scalar(u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"_s, {u.indice}).toInt() > 0)
                continue;
            QStringList repetidos;
            // Null numbers never satisfy the comparison and are left out. If 120 occurs twice and
            // 131 three times, repetidos holds "120 (2 vezes)" and "131 (3 vezes)".
            for (const db::Row &r : t.queryAll(u"SELECT %1, COUNT(*) FROM %2 WHERE %1 <> '' GROUP BY %1 "
                                               u"HAVING COUNT(*) > 1 ORDER BY %1"_s.arg(u.coluna, u.tabela)))
                repetidos << u"%1 (%2 vezes)"_s.arg(r[0].toString()).arg(r[1].toInt());
            if (!repetidos.isEmpty())
                erros << u"Há números de %1 repetidos: %2."_s.arg(u.documento, repetidos.join(u", "_s));
            faltam << u.sql;
        }
        // Thrown before the creation loop, so neither index is built while either document still
        // has repeats.
        if (!erros.isEmpty())
            throw db::DbUsageError(erros.join(u' ')
                                   + u" Corrija-os antes de atualizar o banco de dados para a versão 8."_s);
        for (const QString &sql : faltam)
            execute(db, sql);
    });
}

// Rebuilds both views from the definitions Schema returns without a version number. Descriptions
// and grants went with the old views, so they are set again; here the names, texts and their order
// come from Schema::colunasImpressao, not from kDescriptionOrder.
bool AtualizaParaVersao9()
{
    return inOneTransaction([](db::Database &db) {
        for (const QString &view : {u"V_DADOS_EXPORTACAO"_s, u"V_DADOS_IMPRESSAO"_s}) {
            if (ExisteView(view))
                execute(db, u"DROP VIEW "_s + view);
        }
        execute(db, Schema::createViewExportacao());
        execute(db, Schema::createViewImpressao());
        for (const ViewColumn &c : Schema::colunasImpressao())
            AtualizaDescricao(u"V_DADOS_IMPRESSAO"_s, c.name, c.description);
        const QString app = Schema::usuarioAplicacao();
        execute(db, u"grant select, update, insert, delete on V_DADOS_IMPRESSAO to "_s + app);
        execute(db, u"grant select, update, insert, delete on V_DADOS_EXPORTACAO to "_s + app);
    });
}

// Widens USUARIOS.ID_PASS to 128 characters and returns true when it did so. The result is
// returned after the commit, so a failed commit leaves as an exception, not as true.
bool AmpliaSenhas()
{
    bool widened = false;
    inOneTransaction([&](db::Database &db) {
        // The character length is stored in RDB$FIELDS, under the domain named by the column's
        // RDB$FIELD_SOURCE, hence the join.
        const int length = db.autoRun([](db::Transaction &t) {
            return t.scalar(u"SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                            u"JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                            u"WHERE R.RDB$RELATION_NAME = 'USUARIOS' AND R.RDB$FIELD_NAME = 'ID_PASS'"_s)
                .toInt();
        });
        // A length of 40 is widened; 128 or 200 is left alone, so the column never shrinks and a
        // second call changes nothing. A length of 0 is passed over as well.
        if (length > 0 && length < 128) {
            execute(db, u"ALTER TABLE USUARIOS ALTER ID_PASS TYPE VARCHAR(128)"_s);
            widened = true;
        }
    });
    return widened;
}

// Runs the one step whose number is given, not the steps before it: going from version 5 to 8
// takes calls with 6, 7 and 8, in that order. Numbers outside 2 to 9 throw.
bool AtualizaParaVersao(int versao)
{
    switch (versao) {
    case 2:
        return AtualizaParaVersao2();
    case 3:
        return AtualizaParaVersao3();
    case 4:
        return AtualizaParaVersao4();
    case 5:
        return AtualizaParaVersao5();
    case 6:
        return AtualizaParaVersao6();
    case 7:
        return AtualizaParaVersao7();
    case 8:
        return AtualizaParaVersao8();
    case 9:
        return AtualizaParaVersao9();
    default:
        throw db::DbUsageError(u"Não há passo de atualização para a versão %1 do banco de dados."_s.arg(versao));
    }
}

// Deletes OBRA rows whose DT_ATUALIZACAO is null, at most once per date. The EXC_OBRAS_VAZIAS item
// holds the date of the last run; it is read, rewritten and followed by the deletion inside one
// autoRun call.
void DeletaObrasVazias(const QDate &hoje)
{
    try {
        db::Database db = applicationDatabase();
        const bool ran = db.autoRun([&](db::Transaction &t) {
            const auto rows =
                t.queryAll(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = \"EXC_OBRAS_VAZIAS\""_s);
            // With 5 March stored, a call on 5 March returns false and one on 6 March of that year
            // goes on. A stored date in the future also holds the clean-up back until it has
            // passed.
            if (!rows.empty()) {
                // Read as the short date format reads: day and month with or without their zero.
                const QDate last = QDate::fromString(rows.front().front().toString().trimmed(), u"d/M/yyyy"_s);
                // An unreadable date stops the clean-up until the item is corrected.
                if (!last.isValid() || hoje <= last)
                    return false;
            }
            const QString date = SqlText::literal(hoje.toString(u"dd/MM/yyyy"_s));
            // Without a stored date the clean-up runs at once, and this inserts the item that
            // later calls compare with.
            if (rows.empty())
                t.execute(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) Values (\"EXC_OBRAS_VAZIAS\", "_s + date
                          + u')');
            else
                t.execute(u"UPDATE VIREO_INI SET TX_DESCRICAO = "_s + date
                          + u" WHERE ID_ITEM = \"EXC_OBRAS_VAZIAS\""_s);
            t.execute(u"DELETE FROM OBRA WHERE DT_ATUALIZACAO IS NULL"_s);
            // Lets the statistics be recalculated below, after autoRun has returned; a call that
            // skipped the clean-up skips them too.
            return true;
        });
        // The daily maintenance keeps the index figures in step with a growing register.
        if (ran)
            RecalculaEstatisticas(db);
    } catch (const std::exception &e) {
        // The start-up must go on; the clean-up runs again at the next start.
        qWarning("Exclusão de obras vazias não realizada: %s", e.what());
    }
}

} // namespace vireo::domain::VireoLib
