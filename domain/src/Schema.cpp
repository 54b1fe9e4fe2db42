/*
 * Builds the SQL that creates the register's database and runs it. One in-memory table description
 * feeds the CREATE TABLE statements, the widths of the joined address columns in the views, the
 * table grants and the table list, so a column changed there shows up in each of them. The two
 * column lists do the same for the views. A version number travels through the helpers and leaves
 * out what later upgrade steps bring. The statements form one ordered list, in which each object
 * comes after those it refers to, and criaEstrutura runs that list in a single transaction. The
 * version row is written only after that commit.
 */
#include "vireo/domain/Schema.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/SqlText.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

// One table of the schema, kept as text fragments that createTable joins into a statement. The
// first word of a column entry is its name, and code here cuts it off at the first space, so an
// entry must start with the name followed by exactly one space and the type.
struct Table
{
    // Also the left part of the "TABLE.COLUMN" keys of columnsAddedByUpgrades, so both must be
    // spelled alike.
    QString name;
    QStringList columns;     // "NAME TYPE [...]"
    QStringList constraints; // table constraints of the current version
};

// Columns that the upgrade steps add, with the version that brings them.
const QHash<QString, int> &columnsAddedByUpgrades()
{
    // The keys are matched in two ways: createTable looks up table name, dot and column name, and
    // withoutLaterColumns searches for the key inside a view column's source text. A column that a
    // new step adds must be entered here, or a version 1 database would be created with it already
    // present.
    static const QHash<QString, int> s{
        {u"OBRA.NU_PAVIMENTO"_s, 2},        {u"OBRA.NU_UNIDADE"_s, 2},
        {u"OBRA.NU_DDD_TEL"_s, 5},          {u"OBRA.NU_DDD_FAX"_s, 5},
        {u"RESPONSAVEL.NU_DDD_TEL"_s, 5},   {u"RESPONSAVEL.NU_DDD_FAX"_s, 5},
    };
    return s;
}

// Address columns of the work, its owner and its builder, as in each of those tables.
QStringList address(const QString &suffix, bool withCity)
{
    // The suffix goes between the name and the type, so "_CORR" gives "NM_ENDERECO_CORR
    // VARCHAR(55)" and an empty suffix gives "NM_ENDERECO VARCHAR(55)". joinedAddress builds the
    // same names with the same suffixes and reads their widths back from these entries.
    QStringList c{
        u"ID_TIPO_LGDR"_s + suffix + u" VARCHAR(10)"_s,  u"NM_ENDERECO"_s + suffix + u" VARCHAR(55)"_s,
        u"NU_ENDERECO"_s + suffix + u" VARCHAR(10)"_s,   u"COMPL_ENDERECO"_s + suffix + u" VARCHAR(10)"_s,
        u"NM_BAIRRO"_s + suffix + u" VARCHAR(20)"_s,     u"NU_CEP"_s + suffix + u" VARCHAR(8)"_s,
        u"ID_MUNICIPIO"_s + suffix + u" VARCHAR(6)"_s,
    };
    // The mailing address of a work is the one that goes without a city name: OBRA has no
    // NM_CIDADE_CORR, so no view may ask for it.
    if (withCity)
        c << u"NM_CIDADE"_s + suffix + u" VARCHAR(30)"_s;
    c << u"CS_UF"_s + suffix + u" CHAR(2)"_s;
    return c;
}

// The description of the tables at the current version, in creation order. A table must come after
// those its foreign keys name: VINCULO follows OBRA and RESPONSAVEL, and HABITESE follows OBRA.
// Columns that came with an upgrade are listed here too, and createTable drops them for a lower
// version.
const std::vector<Table> &tables()
{
    // Built once, on the first call, and then shared by reference. The view column lists call this
    // while they are being built themselves, which works because a function's static is filled on
    // first use; the builder here must therefore not call them back.
    static const std::vector<Table> t = [] {
        std::vector<Table> r;
        // The address columns are written out here and not taken from address(), but they need the
        // same names, since joinedAddress looks up NM_ENDERECO, NU_ENDERECO and COMPL_ENDERECO in
        // this table as well. The name PK_PREFEITURA matters too: createTable searches for it to
        // hold the key back before version 6.
        r.push_back({u"PREFEITURA"_s,
                     {u"ID_PREFEITURA VARCHAR(14) NOT NULL"_s, u"CODIGO VARCHAR(14)"_s, u"NM_PREFEITURA VARCHAR(55)"_s,
                      u"ID_DEPARTAMENTO VARCHAR(55)"_s, u"NM_ENDERECO VARCHAR(55)"_s, u"NU_ENDERECO VARCHAR(10)"_s,
                      u"COMPL_ENDERECO VARCHAR(10)"_s, u"NM_BAIRRO VARCHAR(20)"_s, u"NU_CEP VARCHAR(8)"_s,
                      u"ID_MUNICIPIO VARCHAR(6)"_s, u"NM_CIDADE VARCHAR(30)"_s, u"CS_UF CHAR(2)"_s,
                      u"NU_TELEFONE VARCHAR(14)"_s, u"TE_EMAIL VARCHAR(60)"_s,
                      u"CS_SEQ_ALVARA VARCHAR(1) DEFAULT 'F'"_s, u"CS_SEQ_HABITESE VARCHAR(1) DEFAULT 'F'"_s},
                     {u"CONSTRAINT PK_PREFEITURA PRIMARY KEY (ID_PREFEITURA)"_s}});

        QStringList owner{u"ID_RESPONSAVEL VARCHAR(14) NOT NULL"_s, u"CS_TIP_RESP CHAR(1)"_s,
                          u"NM_RESPONSAVEL VARCHAR(55)"_s};
        // The owner has two full addresses, the plain one and the "_CORR" one, both with a city
        // name. That makes 18 columns from the two calls, nine each.
        owner << address(QString(), true) << address(u"_CORR"_s, true);
        owner << u"NU_DDD_TEL VARCHAR(4)"_s << u"NU_TELEFONE VARCHAR(14)"_s << u"NU_DDD_FAX VARCHAR(4)"_s
              << u"NU_FAX VARCHAR(14)"_s << u"TE_EMAIL VARCHAR(60)"_s << u"DT_ATUALIZACAO DATE"_s;
        // VINCULO refers to this key without a cascade, so an owner cannot be deleted while a link
        // still names it. Deleting a work, by contrast, takes its links along.
        r.push_back({u"RESPONSAVEL"_s, owner, {u"CONSTRAINT PK_RESPONSAVEL PRIMARY KEY (ID_RESPONSAVEL)"_s}});

        // ID_OBRA may be left out of an insert although it is NOT NULL: the trigger from
        // keyTriggers fills it before the row is checked.
        QStringList work{u"ID_OBRA INTEGER NOT NULL"_s,     u"ID_ALVARA VARCHAR(17)"_s,
                         u"DT_ALVARA DATE"_s,               u"ID_ALVARA_ANTERIOR VARCHAR(15)"_s,
                         u"DT_EMISSAO_ALVARA DATE"_s,       u"USUARIO VARCHAR(8)"_s,
                         u"NM_OBRA VARCHAR(55)"_s};
        work << address(QString(), true);
        work << u"TE_EMAIL VARCHAR(60)"_s << u"NU_DDD_TEL VARCHAR(4)"_s << u"NU_TELEFONE VARCHAR(14)"_s
             << u"NU_DDD_FAX VARCHAR(4)"_s << u"NU_FAX VARCHAR(14)"_s;
        // Without the city, this adds eight columns where the other two addresses of the work add
        // nine.
        work << address(u"_CORR"_s, false);
        work << u"CS_SITUACAO VARCHAR(70)"_s << u"CS_CLASSE VARCHAR(10)"_s << u"DT_INICIO DATE"_s << u"DT_FIM DATE"_s
             << u"NU_ART_PROJETO VARCHAR(12)"_s << u"NU_ART_OBRA VARCHAR(12)"_s << u"NM_ENGENHEIRO VARCHAR(55)"_s
             << u"CREA_ENGENHEIRO VARCHAR(20)"_s << u"NM_ENGENHEIRO_PROJ VARCHAR(55)"_s
             << u"CREA_ENGENHEIRO_PROJ VARCHAR(20)"_s << u"NU_IND_FISCAL VARCHAR(15)"_s
             << u"NU_PROCESSO VARCHAR(25)"_s << u"TX_ESPEC_OBRA BLOB SUB_TYPE TEXT"_s << u"TX_OBS BLOB SUB_TYPE TEXT"_s
             << u"CS_TIP_RESP_SOL CHAR(1)"_s << u"ID_RESPONSAVEL_SOL VARCHAR(14)"_s
             << u"NM_RESPONSAVEL_SOL VARCHAR(55)"_s;
        work << address(u"_SOL"_s, true);
        // Each of the four kinds brings three columns, twelve in all. "DEMOL" gives
        // CS_TIP_OCUP_DEMOL, CS_TIP_CONSTR_DEMOL and VL_AREA_DEMOL; "CONSTR" gives the doubled
        // name CS_TIP_CONSTR_CONSTR, which both views use as it stands.
        for (const QString &kind : {u"CONSTR"_s, u"DEMOL"_s, u"ACRES"_s, u"REFOR"_s}) {
            work << u"CS_TIP_OCUP_"_s + kind + u" CHAR(1)"_s << u"CS_TIP_CONSTR_"_s + kind + u" CHAR(1)"_s
                 << u"VL_AREA_"_s + kind + u" DOUBLE PRECISION"_s;
        }
        // NU_UNIDADE and NU_PAVIMENTO belong to step 2, so a version 1 table is created without
        // them.
        work << u"VL_AREA_EXISTENTE DOUBLE PRECISION"_s << u"NU_UNIDADE SMALLINT"_s << u"NU_PAVIMENTO SMALLINT"_s
             << u"DT_ATUALIZACAO DATE"_s << u"IN_TRANSMITIDO VARCHAR(1)"_s << u"DT_TRANSMISSAO DATE"_s
             << u"CS_TIPO_TX VARCHAR(1)"_s;
        r.push_back({u"OBRA"_s, work, {u"CONSTRAINT PK_OBRA PRIMARY KEY (ID_OBRA)"_s}});

        // A work's links and certificates go with it.
        r.push_back({u"VINCULO"_s,
                     {u"ID_RESPONSAVEL VARCHAR(14) NOT NULL"_s, u"ID_OBRA INTEGER NOT NULL"_s,
                      u"CS_TIPO_RESPONSAVEL CHAR(1)"_s, u"TP_QUALIFIC_KELM VARCHAR(2)"_s, u"DT_INICIO_PERIODO DATE"_s,
                      u"DT_FIM_PERIODO DATE"_s, u"DT_ATUALIZACAO DATE"_s, u"SEQ_VINC INTEGER NOT NULL"_s,
                      u"IN_TRANSMITIDO VARCHAR(1)"_s},
                     {u"CONSTRAINT PK_VINCULO PRIMARY KEY (SEQ_VINC)"_s,
                      u"CONSTRAINT FK_VINCULO_OBRA FOREIGN KEY (ID_OBRA) REFERENCES OBRA (ID_OBRA) "
                      u"ON DELETE CASCADE ON UPDATE CASCADE"_s,
                      u"CONSTRAINT FK_VINCULO_RESPONSAVEL FOREIGN KEY (ID_RESPONSAVEL) "
                      u"REFERENCES RESPONSAVEL (ID_RESPONSAVEL)"_s}});
        // A work can have several certificates. SEQUENCIAL_HABITESE is drawn from a generator when
        // none is given, and the export view takes the highest one as the work's latest
        // certificate, so a restore has to keep these numbers as they were.
        r.push_back({u"HABITESE"_s,
                     {u"SEQUENCIAL_HABITESE INTEGER NOT NULL"_s, u"ID_HABITESE VARCHAR(15)"_s,
                      u"CS_TIP_HABITESE CHAR(1)"_s, u"DT_HABITESE DATE"_s, u"ID_OBRA INTEGER NOT NULL"_s,
                      u"AREA DOUBLE PRECISION"_s, u"USUARIO_HABITESE VARCHAR(8)"_s, u"DT_EMISSAO_HABITESE DATE"_s,
                      u"TX_OBS BLOB SUB_TYPE TEXT"_s},
                     {u"CONSTRAINT PK_HABITESE PRIMARY KEY (SEQUENCIAL_HABITESE)"_s,
                      u"CONSTRAINT FK_HABITESE_OBRA FOREIGN KEY (ID_OBRA) REFERENCES OBRA (ID_OBRA) "
                      u"ON DELETE CASCADE ON UPDATE CASCADE"_s}});
        // ID_PASS holds a salted password hash (PasswordHash), not the password.
        r.push_back({u"USUARIOS"_s,
                     {u"ID_USUARIO VARCHAR(8) NOT NULL"_s, u"TX_NOME VARCHAR(55)"_s, u"CS_ACESSO INTEGER"_s,
                      u"ID_PASS VARCHAR(128)"_s, u"TX_EMAIL VARCHAR(60)"_s, u"DT_ATUALIZACAO DATE"_s},
                     {u"CONSTRAINT PK_USUARIOS PRIMARY KEY (ID_USUARIO)"_s}});
        // Settings stored as name and text. The primary key allows one row for each name;
        // gravaVersao adds the row VERSAO_BANCO here.
        r.push_back({u"VIREO_INI"_s,
                     {u"ID_ITEM VARCHAR(30) NOT NULL"_s, u"TX_DESCRICAO VARCHAR(255)"_s},
                     {u"CONSTRAINT PK_VIREO_INI PRIMARY KEY (ID_ITEM)"_s}});
        // ID_MUNI_PREV holds five characters, while TAB_MUNI.ID_MUNIC holds up to six. The two can
        // be matched through the first five, as SUBSTR(ID_MUNIC, 1, 5) gives them.
        r.push_back({u"TAB_CEP"_s,
                     {u"NU_CEP VARCHAR(8) NOT NULL"_s, u"ID_TIPO_LOGR VARCHAR(10)"_s, u"TE_DESCRICAO_CEP VARCHAR(70)"_s,
                      u"NM_BAIRRO VARCHAR(60)"_s, u"SG_UF VARCHAR(2)"_s, u"ID_MUNI_PREV VARCHAR(5)"_s,
                      u"ID_PAF VARCHAR(8)"_s},
                     {u"CONSTRAINT PK_TAB_CEP PRIMARY KEY (NU_CEP)"_s}});
        r.push_back({u"TAB_MUNI"_s,
                     {u"ID_MUNIC VARCHAR(6) NOT NULL"_s, u"NM_MUNIC VARCHAR(30)"_s},
                     {u"CONSTRAINT PK_TAB_MUNI PRIMARY KEY (ID_MUNIC)"_s}});
        // The key has two parts, so the same CS_ELEM may occur again under another CS_TAB.
        r.push_back({u"TAB_COD_DIV"_s,
                     {u"CS_TAB VARCHAR(4) NOT NULL"_s, u"CS_ELEM VARCHAR(9) NOT NULL"_s, u"NM_ELEM VARCHAR(70)"_s},
                     {u"CONSTRAINT PK_TAB_COD_DIV PRIMARY KEY (CS_TAB, CS_ELEM)"_s}});
        return r;
    }();
    return t;
}

// The width in characters of a text column of the tables, as declared.
int declaredWidth(const QString &table, const QString &column)
{
    // Takes the number from entries such as "NM_ENDERECO VARCHAR(55)" or "CS_UF CHAR(2)". DATE,
    // INTEGER, DOUBLE PRECISION and BLOB entries do not match and so count as not found.
    static const QRegularExpression text(u"^\\S+ (?:VAR)?CHAR\\((\\d+)\\)"_s);
    for (const Table &t : tables()) {
        if (t.name != table)
            continue;
        for (const QString &c : t.columns) {
            const QRegularExpressionMatch m = text.match(c);
            // The whole first word is compared, so NM_ENDERECO does not pick up NM_ENDERECO_CORR.
            if (c.section(u' ', 0, 0) == column && m.hasMatch())
                return m.captured(1).toInt();
        }
    }
    // Reached for an unknown table, an unknown column or one that is not text. The arguments come
    // from the view lists in this file, so this reports a mismatch between those lists and
    // tables(), not bad user data. It surfaces on the first use of the view list concerned.
    throw std::logic_error((u"Sem coluna de texto "_s + table + u'.' + column).toStdString());
}

// A view column that joins an address's street, number and complement. The engine declares
// such a join without counting the separators and then refuses a longer value, so the column
// is declared as wide as its parts and separators.
QString joinedAddress(const QString &table, const QString &suffix, const QString &separator)
{
    QStringList parts;
    int width = 0;
    // The order here is the order in the joined text. In SQL a join with a NULL part is NULL as a
    // whole, so an address without a stored complement gives NULL, whereas an empty string leaves
    // the rest readable.
    for (const QString &column : {u"NM_ENDERECO"_s, u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s}) {
        parts << table + u'.' + column + suffix;
        width += declaredWidth(table, column + suffix);
    }
    // Three parts have two separators between them. With widths 55, 10 and 10 the parts take 75;
    // the separator "#$" adds 4 for a width of 79, and a single space adds 2 for 77.
    width += int(parts.size() - 1) * int(separator.size());
    // The two arg calls run one after the other, so the second one also scans the text put in by
    // the first. A separator holding a percent sign and a digit would be taken for a placeholder.
    // sourceOfVersion recognises exactly this form of CAST, so the two must change together.
    return u"CAST(%1 AS VARCHAR(%2))"_s.arg(parts.join(u" || "_s + SqlText::literal(separator) + u" || "_s))
        .arg(width);
}

// A column's source as the views declared it before version 9: joins without their width.
QString sourceOfVersion(const QString &source, int version)
{
    // Anchored at both ends, so only a source that is one CAST to VARCHAR from start to finish
    // matches. The capture is the join between the opening bracket and the last " AS VARCHAR(n)".
    static const QRegularExpression cast(u"^CAST\\((.*) AS VARCHAR\\(\\d+\\)\\)$"_s);
    const QRegularExpressionMatch m = cast.match(source);
    // For version 8, "CAST(a || ' ' || b AS VARCHAR(77))" comes back as "a || ' ' || b"; for
    // version 9 it stays whole. Sources that are plain column names pass through unchanged at any
    // version.
    return version < 9 && m.hasMatch() ? m.captured(1) : source;
}

// Writes the CREATE TABLE statement of a table as it stood at the given version, by leaving out
// entries of the current description. It can only leave out: a column whose type changed between
// versions would come out with its current type.
QString createTable(const Table &t, int version)
{
    QStringList parts;
    for (const QString &c : t.columns) {
        const QString name = c.section(u' ', 0, 0);
        // A column absent from the upgrade list counts as version 1 and is kept. For
        // OBRA.NU_DDD_TEL the lookup gives 5, so version 1 skips it and version 5 or later has it.
        if (version < columnsAddedByUpgrades().value(t.name + u'.' + name, 1))
            continue;
        parts << c;
    }
    for (const QString &c : t.constraints) {
        // The city hall's key comes with step 6.
        if (version < 6 && c.contains(u"PK_PREFEITURA"_s))
            continue;
        parts << c;
    }
    // Columns and constraints share one list, columns first, so the commas fall correctly even
    // when entries were skipped.
    return u"CREATE TABLE "_s + t.name + u" (\n  "_s + parts.join(u",\n  "_s) + u"\n)"_s;
}

// The first three feed the key triggers, whose bodies name them. GEN_SELECT exists only from
// version 4, so both loops over this list, in commands and in grants, have to skip it below that.
const QStringList kGenerators{u"SEQUENCIAL_OBRA"_s, u"VINCULO_SEQ_VINC"_s, u"GEN_SEQ_HABITESE"_s,
                              u"GEN_ALVARA"_s,      u"GEN_HABITESE"_s,     u"GEN_SELECT"_s};

// The three triggers that fill the numeric keys of works, links and certificates. commands puts
// them after the tables and the generators, as each one names both.
QStringList keyTriggers()
{
    // A key given on insert (a restore) is kept; a missing one comes from the generator.
    const auto trigger = [](const QString &table, const QString &column, const QString &generator) {
        // The test for NULL is what lets a restore keep its keys. A key given that way does not
        // move the generator on, so after such inserts the generator must be set to the highest
        // key or above, or a later insert draws a number already taken.
        return u"CREATE TRIGGER %1_BI FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS\n"
               u"BEGIN\n"
               u"  IF (NEW.%2 IS NULL) THEN NEW.%2 = GEN_ID(%3, 1);\n"
               u"END"_s.arg(table, column, generator);
    };
    return {trigger(u"OBRA"_s, u"ID_OBRA"_s, u"SEQUENCIAL_OBRA"_s),
            trigger(u"VINCULO"_s, u"SEQ_VINC"_s, u"VINCULO_SEQ_VINC"_s),
            trigger(u"HABITESE"_s, u"SEQUENCIAL_HABITESE"_s, u"GEN_SEQ_HABITESE"_s)};
}

// The substring function of the register's queries ("SUBSTR(ID_MUNIC, 1, 5)"): characters
// from position INICIO to position FIM, as the classic library function had it.
const QString kSubstr = u"CREATE FUNCTION SUBSTR (S VARCHAR(255), INICIO INTEGER, FIM INTEGER)\n"
                        u"RETURNS VARCHAR(255)\n"
                        u"AS\n"
                        u"BEGIN\n"
                        u"  IF (S IS NULL OR INICIO IS NULL OR FIM IS NULL) THEN RETURN NULL;\n"
                        u"  IF (INICIO < 1) THEN INICIO = 1;\n"
                        u"  IF (FIM < INICIO) THEN RETURN '';\n"
                        u"  RETURN SUBSTRING(S FROM INICIO FOR FIM - INICIO + 1);\n"
                        u"END"_s;

// The indexes add up with the version: version 1 has the three plain ones, and each step from 6 to
// 8 adds its own. The texts for those steps come from public functions of Schema, so the same
// statement is available outside this list.
QStringList indexes(int version)
{
    QStringList r{
        // The registration list filters and orders by the last save, newest first; the
        // clean-up looks for works never saved.
        u"CREATE DESCENDING INDEX IDX_OBRA_DT_ATUALIZACAO ON OBRA (DT_ATUALIZACAO)"_s,
        u"CREATE INDEX IDX_OBRA_ID_ALVARA ON OBRA (ID_ALVARA)"_s,
        u"CREATE INDEX IDX_TAB_CEP_ID_MUNI_PREV ON TAB_CEP (ID_MUNI_PREV)"_s,
    };
    // The plain index on ID_ALVARA stays beside this one. The unique index is on an expression,
    // and the engine uses it only for conditions on that same expression, not for a search by
    // ID_ALVARA itself.
    if (version >= 6)
        r << Schema::indiceAlvaraUnico();
    // The map's values come in the order of their keys, so the index on HABITESE is created before
    // the one on OBRA.
    if (version >= 7)
        r << Schema::indicesVersao7().values();
    if (version >= 8)
        r << Schema::indiceVersao8();
    return r;
}

// Writes a CREATE VIEW statement with the column names listed in the head and the sources in the
// SELECT.
QString createView(const QString &name, const std::vector<ViewColumn> &columns, const QString &from, int version)
{
    QStringList names, sources;
    // Names and sources are matched by position alone, so both lists must grow together, one entry
    // of each for every column.
    for (const ViewColumn &c : columns) {
        names << c.name;
        sources << sourceOfVersion(c.source, version);
    }
    return u"CREATE VIEW "_s + name + u" (\n  "_s + names.join(u",\n  "_s) + u"\n) AS\nSELECT\n  "_s
           + sources.join(u",\n  "_s) + u'\n' + from;
}

// One row for each link of an owner to a work. The subquery narrows the certificates to the one
// with the highest sequence number; a plain join would repeat the link for every certificate of
// the work. The outer join keeps links of works that have no certificate, with NULL in the
// certificate columns.
const QString kFromExportacao =
    u"FROM VINCULO\n"
    u"  INNER JOIN OBRA ON (OBRA.ID_OBRA = VINCULO.ID_OBRA)\n"
    u"  INNER JOIN RESPONSAVEL ON (RESPONSAVEL.ID_RESPONSAVEL = VINCULO.ID_RESPONSAVEL)\n"
    u"  LEFT OUTER JOIN HABITESE ON (HABITESE.ID_OBRA = VINCULO.ID_OBRA\n"
    u"    AND HABITESE.SEQUENCIAL_HABITESE = (SELECT MAX(ULTIMO.SEQUENCIAL_HABITESE) FROM HABITESE ULTIMO\n"
    u"                                        WHERE ULTIMO.ID_OBRA = VINCULO.ID_OBRA))"_s;

// Here every certificate of a work gives its own row: a link to a work with three certificates
// appears three times, and one without any appears once. The cross join adds the city hall's data
// to each row, so the view is empty while PREFEITURA has no row.
const QString kFromImpressao = u"FROM PREFEITURA\n"
                               u"  CROSS JOIN VINCULO\n"
                               u"  LEFT OUTER JOIN HABITESE ON (HABITESE.ID_OBRA = VINCULO.ID_OBRA)\n"
                               u"  INNER JOIN RESPONSAVEL ON (RESPONSAVEL.ID_RESPONSAVEL = VINCULO.ID_RESPONSAVEL)\n"
                               u"  INNER JOIN OBRA ON (OBRA.ID_OBRA = VINCULO.ID_OBRA)"_s;

// The views as they were before step 5: without the columns that later steps added.
std::vector<ViewColumn> withoutLaterColumns(const std::vector<ViewColumn> &columns)
{
    std::vector<ViewColumn> r;
    for (const ViewColumn &c : columns) {
        const QStringList added = columnsAddedByUpgrades().keys();
        // The key is searched for within the source, so a joined column that used an added one
        // would go as well. At version 1 this drops six columns from each view: the two dialling
        // codes of the owner, the two of the work, and the numbers of units and floors. Left in,
        // they would name columns the tables lack and the view could not be created.
        const bool later = std::any_of(added.begin(), added.end(), [&](const QString &tc) { return c.source.contains(tc); });
        if (!later)
            r.push_back(c);
    }
    return r;
}

// The rights of the application's database user. The statements name the tables, both views, the
// generators and the function, so they can run only once all of these exist, which is why commands
// adds them last.
QStringList grants(int version)
{
    const QString app = Schema::usuarioAplicacao();
    QStringList r;
    for (const Table &t : tables())
        r << u"GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2"_s.arg(t.name, app);
    r << u"grant select, update, insert, delete on V_DADOS_IMPRESSAO to %1"_s.arg(app)
      << u"grant select, update, insert, delete on V_DADOS_EXPORTACAO to %1"_s.arg(app);
    // A grant on a generator that does not exist fails, hence the same version test as in
    // commands.
    for (const QString &g : kGenerators) {
        if (version < 4 && g == u"GEN_SELECT"_s)
            continue;
        r << u"GRANT USAGE ON GENERATOR %1 TO %2"_s.arg(g, app);
    }
    // The configuration view and the restore set the permit, certificate and key generators.
    r << u"GRANT ALTER ANY SEQUENCE TO %1"_s.arg(app);
    // The register's queries call SUBSTR as the application user, and a stored function needs its
    // own right to be executed.
    r << u"GRANT EXECUTE ON FUNCTION SUBSTR TO %1"_s.arg(app);
    return r;
}

// The statements of a database at version 1 or at the current version (the steps between
// them changed the views in ways that are not kept here).
QStringList commands(int version)
{
    // The order of the list is the order of execution. Tables come first, then the generators, the
    // triggers that use both, the function, the indexes, the views and last the grants.
    QStringList r;
    for (const Table &t : tables())
        r << createTable(t, version);
    for (const QString &g : kGenerators) {
        if (version < 4 && g == u"GEN_SELECT"_s)
            continue;
        r << u"CREATE GENERATOR "_s + g;
    }
    // With the generator at 1, the next GEN_ID with a step of 1 returns 2.
    if (version >= 4)
        r << u"SET GENERATOR GEN_SELECT TO 1"_s;
    r << keyTriggers();
    r << kSubstr;
    r << indexes(version);
    // From version 5 the views have their full column list, and the print view's columns also get
    // their descriptions as comments in the database. The other branch builds both views from the
    // reduced lists and adds no comments.
    if (version >= 5) {
        r << Schema::createViewExportacao(version) << Schema::createViewImpressao(version);
        // The description is appended after arg has put in the column name, so a percent sign in a
        // description is never read as a placeholder.
        for (const ViewColumn &c : Schema::colunasImpressao()) {
            r << u"COMMENT ON COLUMN V_DADOS_IMPRESSAO.%1 IS "_s.arg(c.name) + SqlText::literal(c.description);
        }
    } else {
        r << createView(u"V_DADOS_EXPORTACAO"_s, withoutLaterColumns(Schema::colunasExportacao()), kFromExportacao, version)
          << createView(u"V_DADOS_IMPRESSAO"_s, withoutLaterColumns(Schema::colunasImpressao()), kFromImpressao, version);
    }
    r << grants(version);
    return r;
}

} // namespace

// The columns of V_DADOS_EXPORTACAO in view order, each with its name and the expression it is
// read from. Addresses are joined with "#$" here, where the print view uses a space, so street,
// number and complement can still be told apart. The descriptions stay empty, as commands writes
// comments for the print view only.
const std::vector<ViewColumn> &Schema::colunasExportacao()
{
    // Each table named in a source must occur in kFromExportacao; a new source from another table
    // needs a join there too. PREFEITURA, for one, is not part of it.
    static const std::vector<ViewColumn> c{
        {u"IDENTIFICACAO_OBRA"_s, u"VINCULO.ID_OBRA"_s, {}},
        {u"IDENTIFICACAO_RESPONSAVEL"_s, u"VINCULO.ID_RESPONSAVEL"_s, {}},
        {u"TIPO_RESPONSAVEL"_s, u"RESPONSAVEL.CS_TIP_RESP"_s, {}},
        {u"NOME_RESPONSAVEL"_s, u"RESPONSAVEL.NM_RESPONSAVEL"_s, {}},
        {u"ENDERECO_RESPONSAVEL"_s, joinedAddress(u"RESPONSAVEL"_s, QString(), u"#$"_s), {}},
        {u"BAIRRO_RESPONSAVEL"_s, u"RESPONSAVEL.NM_BAIRRO"_s, {}},
        {u"CEP_RESPONSAVEL"_s, u"RESPONSAVEL.NU_CEP"_s, {}},
        {u"UF_RESPONSAVEL"_s, u"RESPONSAVEL.CS_UF"_s, {}},
        {u"MUNICIPIO_RESPONSAVEL"_s, u"RESPONSAVEL.ID_MUNICIPIO"_s, {}},
        {u"DDD_TEL_RESPONSAVEL"_s, u"RESPONSAVEL.NU_DDD_TEL"_s, {}},
        {u"TELEFONE_RESPONSAVEL"_s, u"RESPONSAVEL.NU_TELEFONE"_s, {}},
        {u"DDD_FAX_RESPONSAVEL"_s, u"RESPONSAVEL.NU_DDD_FAX"_s, {}},
        {u"FAX_RESPONSAVEL"_s, u"RESPONSAVEL.NU_FAX"_s, {}},
        {u"EMAIL_RESPONSAVEL"_s, u"RESPONSAVEL.TE_EMAIL"_s, {}},
        {u"ENDERECO_CORR_RESPONSAVEL"_s, joinedAddress(u"RESPONSAVEL"_s, u"_CORR"_s, u"#$"_s), {}},
        {u"BAIRRO_CORR_RESPONSAVEL"_s, u"RESPONSAVEL.NM_BAIRRO_CORR"_s, {}},
        {u"CEP_CORR_RESPONSAVEL"_s, u"RESPONSAVEL.NU_CEP_CORR"_s, {}},
        {u"MUNICIPIO_CORR_RESPONSAVEL"_s, u"RESPONSAVEL.ID_MUNICIPIO_CORR"_s, {}},
        {u"TP_VINCULO"_s, u"VINCULO.TP_QUALIFIC_KELM"_s, {}},
        {u"DT_VINCULO"_s, u"VINCULO.DT_INICIO_PERIODO"_s, {}},
        {u"TIPO_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.CS_TIP_RESP_SOL"_s, {}},
        {u"IDENT_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.ID_RESPONSAVEL_SOL"_s, {}},
        {u"NOME_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.NM_RESPONSAVEL_SOL"_s, {}},
        {u"ENDERECO_RESPONSAVEL_SOLIDARIO"_s, joinedAddress(u"OBRA"_s, u"_SOL"_s, u"#$"_s), {}},
        {u"BAIRRO_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.NM_BAIRRO_SOL"_s, {}},
        {u"CEP_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.NU_CEP_SOL"_s, {}},
        {u"UF_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.CS_UF_SOL"_s, {}},
        {u"MUNICIPIO_RESPONSAVEL_SOLIDARIO"_s, u"OBRA.ID_MUNICIPIO_SOL"_s, {}},
        {u"NUMERO_ALVARA"_s, u"OBRA.ID_ALVARA"_s, {}},
        {u"DATA_ALVARA"_s, u"OBRA.DT_ALVARA"_s, {}},
        {u"NOME_OBRA"_s, u"OBRA.NM_OBRA"_s, {}},
        {u"ENDERECO_OBRA"_s, joinedAddress(u"OBRA"_s, QString(), u"#$"_s), {}},
        {u"BAIRRO_OBRA"_s, u"OBRA.NM_BAIRRO"_s, {}},
        {u"CEP_OBRA"_s, u"OBRA.NU_CEP"_s, {}},
        {u"UF_OBRA"_s, u"OBRA.CS_UF"_s, {}},
        {u"MUNICIPIO_OBRA"_s, u"OBRA.ID_MUNICIPIO"_s, {}},
        {u"DDD_TEL_OBRA"_s, u"OBRA.NU_DDD_TEL"_s, {}},
        {u"TELEFONE_OBRA"_s, u"OBRA.NU_TELEFONE"_s, {}},
        {u"DDD_FAX_OBRA"_s, u"OBRA.NU_DDD_FAX"_s, {}},
        {u"FAX_OBRA"_s, u"OBRA.NU_FAX"_s, {}},
        {u"SITUACAO_OBRA"_s, u"OBRA.CS_SITUACAO"_s, {}},
        {u"CLASSE_OBRA"_s, u"OBRA.CS_CLASSE"_s, {}},
        {u"NUMERO_ALVARA_ANTERIOR"_s, u"OBRA.ID_ALVARA_ANTERIOR"_s, {}},
        {u"DATA_INICIO_OBRA"_s, u"OBRA.DT_INICIO"_s, {}},
        {u"DATA_FIM_OBRA"_s, u"OBRA.DT_FIM"_s, {}},
        {u"NUMERO_ART_PROJETO"_s, u"OBRA.NU_ART_PROJETO"_s, {}},
        {u"NUMERO_ART_OBRA"_s, u"OBRA.NU_ART_OBRA"_s, {}},
        {u"NOME_ENGENHEIRO"_s, u"OBRA.NM_ENGENHEIRO"_s, {}},
        {u"NUMERO_INDICACAO_FISCAL"_s, u"OBRA.NU_IND_FISCAL"_s, {}},
        {u"NUMERO_PROCESSO"_s, u"OBRA.NU_PROCESSO"_s, {}},
        {u"ESPECIFICACAO_OBRA"_s, u"OBRA.TX_ESPEC_OBRA"_s, {}},
        {u"TIPO_OCUP_CONSTRU"_s, u"OBRA.CS_TIP_OCUP_CONSTR"_s, {}},
        {u"TIPO_CONSTRUCAO"_s, u"OBRA.CS_TIP_CONSTR_CONSTR"_s, {}},
        {u"AREA_CONSTRUCAO"_s, u"OBRA.VL_AREA_CONSTR"_s, {}},
        {u"TIPO_OCUP_DEMOL"_s, u"OBRA.CS_TIP_OCUP_DEMOL"_s, {}},
        {u"TIPO_DEMOLICAO"_s, u"OBRA.CS_TIP_CONSTR_DEMOL"_s, {}},
        {u"AREA_DEMOLICAO"_s, u"OBRA.VL_AREA_DEMOL"_s, {}},
        {u"TIPO_OCUP_ACRES"_s, u"OBRA.CS_TIP_OCUP_ACRES"_s, {}},
        {u"TIPO_ACRESCIMO"_s, u"OBRA.CS_TIP_CONSTR_ACRES"_s, {}},
        {u"AREA_ACRESCIMO"_s, u"OBRA.VL_AREA_ACRES"_s, {}},
        {u"TIPO_OCUP_REFOR"_s, u"OBRA.CS_TIP_OCUP_REFOR"_s, {}},
        {u"TIPO_REFORMA"_s, u"OBRA.CS_TIP_CONSTR_REFOR"_s, {}},
        {u"AREA_REFORMA"_s, u"OBRA.VL_AREA_REFOR"_s, {}},
        {u"AREA_EXISTENTE"_s, u"OBRA.VL_AREA_EXISTENTE"_s, {}},
        {u"NUMERO_HABITESE"_s, u"HABITESE.ID_HABITESE"_s, {}},
        {u"DATA_HABITESE"_s, u"HABITESE.DT_HABITESE"_s, {}},
        {u"AREA_HABITESE"_s, u"HABITESE.AREA"_s, {}},
        {u"TIPO_HABITESE"_s, u"HABITESE.CS_TIP_HABITESE"_s, {}},
        {u"TRANSMITIDO"_s, u"OBRA.IN_TRANSMITIDO"_s, {}},
        {u"DATA_ATUALIZACAO_OBRA"_s, u"OBRA.DT_ATUALIZACAO"_s, {}},
        {u"NUMERO_UNIDADES"_s, u"OBRA.NU_UNIDADE"_s, {}},
        {u"NUMERO_PAVIMENTOS"_s, u"OBRA.NU_PAVIMENTO"_s, {}},
    };
    return c;
}

// The columns of V_DADOS_IMPRESSAO in view order. The third member is the Portuguese description,
// which goes two ways: into the database as a column comment and to callers through
// descricaoImpressao. The address parts are offered one by one as well as joined with a space.
const std::vector<ViewColumn> &Schema::colunasImpressao()
{
    // Names must be unique and in capitals: descricaoImpressao looks them up after turning the
    // request into capitals, and a repeated name would be refused by the engine.
    static const std::vector<ViewColumn> c{
        {u"IDENTIFICACAO_PROPRIETARIO"_s, u"VINCULO.ID_RESPONSAVEL"_s, u"Identificação do Proprietário"_s},
        {u"TIPO_PROPRIETARIO"_s, u"RESPONSAVEL.CS_TIP_RESP"_s, u"Tipo de Identificação do Proprietário do Imóvel (CNPJ ou CPF)"_s},
        {u"NOME_PROPRIETARIO"_s, u"RESPONSAVEL.NM_RESPONSAVEL"_s, u"Nome/Razão do Proprietário do Imóvel"_s},
        {u"END_PROPRIETARIO_RUA"_s, u"RESPONSAVEL.NM_ENDERECO"_s, u"Rua do Proprietário"_s},
        {u"END_PROPRIETARIO_NUM"_s, u"RESPONSAVEL.NU_ENDERECO"_s, u"Número do endereço do Proprietário"_s},
        {u"END_PROPRIETARIO_COMPL"_s, u"RESPONSAVEL.COMPL_ENDERECO"_s, u"Complemento do endereço do Proprietário"_s},
        {u"ENDERECO_PROPRIETARIO"_s, joinedAddress(u"RESPONSAVEL"_s, QString(), u" "_s), u"Endereço do Proprietário do Imóvel"_s},
        {u"BAIRRO_PROPRIETARIO"_s, u"RESPONSAVEL.NM_BAIRRO"_s, u"Bairro do endereço do Proprietário do Imóvel"_s},
        {u"CEP_PROPRIETARIO"_s, u"RESPONSAVEL.NU_CEP"_s, u"CEP do endereço do proprietário do imóvel"_s},
        {u"MUNICIPIO_PROPRIETARIO"_s, u"RESPONSAVEL.ID_MUNICIPIO"_s, u"Código do Município do Proprietário do Imóvel"_s},
        {u"CIDADE_PROPRIETARIO"_s, u"RESPONSAVEL.NM_CIDADE"_s, u"Cidade do Proprietário do Imóvel"_s},
        {u"UF_PROPRIETARIO"_s, u"RESPONSAVEL.CS_UF"_s, u"UF do Proprietário do Imóvel"_s},
        {u"DDD_TEL_PROPRIETARIO"_s, u"RESPONSAVEL.NU_DDD_TEL"_s, u"Código DDD do Telefone do Proprietário do Imóvel"_s},
        {u"TELEFONE_PROPRIETARIO"_s, u"RESPONSAVEL.NU_TELEFONE"_s, u"Telefone do Proprietário do Imóvel"_s},
        {u"DDD_FAX_PROPRIETARIO"_s, u"RESPONSAVEL.NU_DDD_FAX"_s, u"Código DDD do Fax do Proprietário do Imóvel"_s},
        {u"FAX_PROPRIETARIO"_s, u"RESPONSAVEL.NU_FAX"_s, u"Número do Fax do Proprietário do Imóvel"_s},
        {u"EMAIL_PROPRIETARIO"_s, u"RESPONSAVEL.TE_EMAIL"_s, u"E-Mail do Proprietário do Imóvel"_s},
        {u"END_CO_PROPRIETARIO_RUA"_s, u"RESPONSAVEL.NM_ENDERECO_CORR"_s, u"Rua de Correspondência do Proprietário"_s},
        {u"END_CO_PROPRIETARIO_NUM"_s, u"RESPONSAVEL.NU_ENDERECO_CORR"_s, u"Número do endereço de Correspondência do Proprietário"_s},
        {u"END_CO_PROPRIETARIO_COMPL"_s, u"RESPONSAVEL.COMPL_ENDERECO_CORR"_s, u"Complemento do endereço de Correspondência do Proprietário"_s},
        {u"ENDERECO_CO_PROPRIETARIO"_s, joinedAddress(u"RESPONSAVEL"_s, u"_CORR"_s, u" "_s), u"Endereço de Correspondência do Proprietário"_s},
        {u"BAIRRO_CO_PROPRIETARIO"_s, u"RESPONSAVEL.NM_BAIRRO_CORR"_s, u"Bairro de Correspondência do Proprietário do Imóvel"_s},
        {u"CEP_CO_PROPRIETARIO"_s, u"RESPONSAVEL.NU_CEP_CORR"_s, u"CEP de correspondência do Proprietário do Imóvel"_s},
        {u"MUNICIPIO_CO_PROPRIETARIO"_s, u"RESPONSAVEL.ID_MUNICIPIO_CORR"_s, u"Código do Município de Correspondência do Proprietário do Imóvel"_s},
        {u"CIDADE_CO_PROPRIETARIO"_s, u"RESPONSAVEL.NM_CIDADE_CORR"_s, u"Cidade de Correspondência do Proprietário do Imóvel"_s},
        {u"UF_CO_PROPRIETARIO"_s, u"RESPONSAVEL.CS_UF_CORR"_s, u"UF de Correspondência do Proprietário do Imóvel"_s},
        {u"TIPO_CONSTRUTOR"_s, u"OBRA.CS_TIP_RESP_SOL"_s, u"Tipo de Identificação da Construtora (CNPJ ou CPF)"_s},
        {u"NOME_CONSTRUTOR"_s, u"OBRA.NM_RESPONSAVEL_SOL"_s, u"Nome/Razão Social da Construtora"_s},
        {u"END_CONSTRUTOR_RUA"_s, u"OBRA.NM_ENDERECO_SOL"_s, u"Rua da Construtora"_s},
        {u"END_CONSTRUTOR_NUM"_s, u"OBRA.NU_ENDERECO_SOL"_s, u"Número do endereço da Construtora"_s},
        {u"END_CONSTRUTOR_COMPL"_s, u"OBRA.COMPL_ENDERECO_SOL"_s, u"Complemento do endereço da Construtora"_s},
        {u"ENDERECO_CONSTRUTOR"_s, joinedAddress(u"OBRA"_s, u"_SOL"_s, u" "_s), u"Endereço da Construtora"_s},
        {u"BAIRRO_CONSTRUTOR"_s, u"OBRA.NM_BAIRRO_SOL"_s, u"Bairro da Construtora"_s},
        {u"CEP_CONSTRUTOR"_s, u"OBRA.NU_CEP_SOL"_s, u"CEP da Construtora"_s},
        {u"MUNICIPIO_CONSTRUTOR"_s, u"OBRA.ID_MUNICIPIO_SOL"_s, u"Código do Município da Construtora"_s},
        {u"CIDADE_CONSTRUTOR"_s, u"OBRA.NM_CIDADE_SOL"_s, u"Cidade da Construtora"_s},
        {u"UF_CONSTRUTOR"_s, u"OBRA.CS_UF_SOL"_s, u"UF da Construtora"_s},
        {u"IDENT_CONSTRUTOR"_s, u"OBRA.ID_RESPONSAVEL_SOL"_s, u"Número da Identificação da Construtora (CNPJ ou CPF)"_s},
        {u"NUMERO_ALVARA"_s, u"OBRA.ID_ALVARA"_s, u"Número do Alvará"_s},
        {u"DATA_ALVARA"_s, u"OBRA.DT_ALVARA"_s, u"Data do Alvará"_s},
        {u"NOME_OBRA"_s, u"OBRA.NM_OBRA"_s, u"Nome da obra"_s},
        {u"END_OBRA_RUA"_s, u"OBRA.NM_ENDERECO"_s, u"Rua da Obra"_s},
        {u"END_OBRA_NUM"_s, u"OBRA.NU_ENDERECO"_s, u"Número do endereço da Obra"_s},
        {u"END_OBRA_COMPL"_s, u"OBRA.COMPL_ENDERECO"_s, u"Complemento do endereço da Obra"_s},
        {u"ENDERECO_OBRA"_s, joinedAddress(u"OBRA"_s, QString(), u" "_s), u"Endereço da obra"_s},
        {u"BAIRRO_OBRA"_s, u"OBRA.NM_BAIRRO"_s, u"Bairro do endereço da Obra"_s},
        {u"CEP_OBRA"_s, u"OBRA.NU_CEP"_s, u"CEP da Obra"_s},
        {u"MUNICIPIO_OBRA"_s, u"OBRA.ID_MUNICIPIO"_s, u"Código do Município da Obra"_s},
        {u"CIDADE_OBRA"_s, u"OBRA.NM_CIDADE"_s, u"Cidade da Obra"_s},
        {u"UF_OBRA"_s, u"OBRA.CS_UF"_s, u"UF da Obra"_s},
        {u"EMAIL_OBRA"_s, u"OBRA.TE_EMAIL"_s, u"E-Mail da Obra"_s},
        {u"DDD_TEL_OBRA"_s, u"OBRA.NU_DDD_TEL"_s, u"Código DDD do Telefone da Obra"_s},
        {u"TELEFONE_OBRA"_s, u"OBRA.NU_TELEFONE"_s, u"Telefone da Obra"_s},
        {u"DDD_FAX_OBRA"_s, u"OBRA.NU_DDD_FAX"_s, u"Código DDD do Fax da Obra"_s},
        {u"FAX_OBRA"_s, u"OBRA.NU_FAX"_s, u"Número do Fax da Obra"_s},
        {u"SITUACAO_OBRA"_s, u"OBRA.CS_SITUACAO"_s, u"Situação da Obra"_s},
        {u"CLASSE_OBRA"_s, u"OBRA.CS_CLASSE"_s, u"Classe da Obra (dados adicionais do cadastro da obra)"_s},
        {u"NUMERO_ALVARA_ANTERIOR"_s, u"OBRA.ID_ALVARA_ANTERIOR"_s, u"Número do Alvará anterior"_s},
        {u"DATA_INICIO_OBRA"_s, u"OBRA.DT_INICIO"_s, u"Data de Início da Obra"_s},
        {u"DATA_FIM_OBRA"_s, u"OBRA.DT_FIM"_s, u"Data do Fim da Obra (Total ou Parcial)"_s},
        {u"NUMERO_ART_PROJETO"_s, u"OBRA.NU_ART_PROJETO"_s, u"Número do ART do projeto"_s},
        {u"NUMERO_ART_OBRA"_s, u"OBRA.NU_ART_OBRA"_s, u"Número do ART da Obra"_s},
        {u"NOME_ENGENHEIRO_OBRA"_s, u"OBRA.NM_ENGENHEIRO"_s, u"Nome do engenheiro responsável pela obra"_s},
        {u"NUMERO_INDICACAO_FISCAL"_s, u"OBRA.NU_IND_FISCAL"_s, u"Número da Indicação Fiscal"_s},
        {u"NUMERO_PROCESSO"_s, u"OBRA.NU_PROCESSO"_s, u"Número do Processo"_s},
        {u"ESPECIFICACAO_OBRA"_s, u"OBRA.TX_ESPEC_OBRA"_s, u"Especificação da obra"_s},
        {u"OBSERVACAO_OBRA"_s, u"OBRA.TX_OBS"_s, u"Campo de Observações da Obra no Alvará"_s},
        {u"NUMERO_HABITESE"_s, u"HABITESE.ID_HABITESE"_s, u"Número do Habite-se"_s},
        {u"DATA_HABITESE"_s, u"HABITESE.DT_HABITESE"_s, u"Data do Habite-se"_s},
        {u"AREA_HABITESE"_s, u"HABITESE.AREA"_s, u"Área vinculada a determinada numeração de habite-se selecionado"_s},
        {u"TIPO_HABITESE"_s, u"HABITESE.CS_TIP_HABITESE"_s, u"Tipo de Habite-se (TOTAL ou PARCIAL)"_s},
        {u"OBSERVACAO_HABITESE"_s, u"HABITESE.TX_OBS"_s, u"Campo de Observações da Obra no Habite-se"_s},
        {u"IDENTIFICACAO_OBRA"_s, u"VINCULO.ID_OBRA"_s, u"Sequencial chave da Obra"_s},
        {u"IDENTIFICACAO_PREFEITURA"_s, u"PREFEITURA.ID_PREFEITURA"_s, u"Número da Identificação da Prefeitura ou Administração Regional(CNPJ)"_s},
        {u"NOME_PREFEITURA"_s, u"PREFEITURA.NM_PREFEITURA"_s, u"Nome da Prefeitura/Administração Regional"_s},
        {u"END_PREFEITURA_RUA"_s, u"PREFEITURA.NM_ENDERECO"_s, u"Rua da Prefeitura ou Administração Regional"_s},
        {u"END_PREFEITURA_NUM"_s, u"PREFEITURA.NU_ENDERECO"_s, u"Número do endereço da Prefeitura ou Administração Regional"_s},
        {u"END_PREFEITURA_COMPL"_s, u"PREFEITURA.COMPL_ENDERECO"_s, u"Complemento do endereço da Prefeitura ou Administração Regional"_s},
        {u"ENDERECO_PREFEITURA"_s, joinedAddress(u"PREFEITURA"_s, QString(), u" "_s), u"Endereço da Prefeitura ou Administração Regional"_s},
        {u"BAIRRO_PREFEITURA"_s, u"PREFEITURA.NM_BAIRRO"_s, u"Bairro da Prefeitura"_s},
        {u"CEP_PREFEITURA"_s, u"PREFEITURA.NU_CEP"_s, u"CEP da Prefeitura/SubPrefeitura/Administração Regional"_s},
        {u"MUNICIPIO_PREFEITURA"_s, u"PREFEITURA.ID_MUNICIPIO"_s, u"Código do Município da  Prefeitura ou Administração Regional"_s},
        {u"CIDADE_PREFEITURA"_s, u"PREFEITURA.NM_CIDADE"_s, u"Cidade da Prefeitura/SubPrefeitura/Administração Regional"_s},
        {u"UF_PREFEITURA"_s, u"PREFEITURA.CS_UF"_s, u"UF da Prefeitura"_s},
        {u"TELEFONE_PREFEITURA"_s, u"PREFEITURA.NU_TELEFONE"_s, u"Telefone da prefeitura ou Administração Regional"_s},
        {u"EMAIL_PREFEITURA"_s, u"PREFEITURA.TE_EMAIL"_s, u"E-Mail da Prefeitura ou Administração Regional"_s},
        {u"DEPARTAMENTO_PREFEITURA"_s, u"PREFEITURA.ID_DEPARTAMENTO"_s, u"Departamento/Secretaria da Prefeitura ou Administração Regional"_s},
        {u"CONSTR_NOVA_TIPO_OCUPACAO"_s, u"OBRA.CS_TIP_OCUP_CONSTR"_s, u"Tipo de Ocupação da Construção Nova (COMERCIAL, RESIDENCIAL, COMERCIAL E RESIDENCIAL)"_s},
        {u"CONSTR_NOVA_TIPO_CONSTRUCAO"_s, u"OBRA.CS_TIP_CONSTR_CONSTR"_s, u"Tipo de Construção Nova (ALVENARIA, MADEIRA, MISTA)"_s},
        {u"CONSTR_NOVA_AREA"_s, u"OBRA.VL_AREA_CONSTR"_s, u"Área da Construção Nova"_s},
        {u"AREA_EXISTENTE"_s, u"OBRA.VL_AREA_EXISTENTE"_s, u"Área Existente"_s},
        {u"DEMOLICAO_TIPO_OCUPACAO"_s, u"OBRA.CS_TIP_OCUP_DEMOL"_s, u"Tipo de Ocupação da Construção a ser Demolida. (RESIDENCIAL, COMERCIAL OU RESIDENCIAL E COMERCIAL)"_s},
        {u"DEMOLICAO_TIPO_CONSTRUCAO"_s, u"OBRA.CS_TIP_CONSTR_DEMOL"_s, u"Tipo de Construção a ser Demolida. (ALVENARIA, MADEIRA, MISTA)"_s},
        {u"DEMOLICAO_AREA"_s, u"OBRA.VL_AREA_DEMOL"_s, u"Área de Demolição"_s},
        {u"ACRESCIMO_TIPO_OCUPACAO"_s, u"OBRA.CS_TIP_OCUP_ACRES"_s, u"Tipo de ocupação para o item  Acréscimo (RESIDENCIAL, COMERCIAL)"_s},
        {u"ACRESCIMO_TIPO_CONSTRUCAO"_s, u"OBRA.CS_TIP_CONSTR_ACRES"_s, u"Tipo de Construção para item Acréscimo (ALVENARIA, MADEIRA, MISTA)"_s},
        {u"ACRESCIMO_AREA"_s, u"OBRA.VL_AREA_ACRES"_s, u"Área de Acréscimo"_s},
        {u"REFORMA_TIPO_OCUPACAO"_s, u"OBRA.CS_TIP_OCUP_REFOR"_s, u"Tipo de ocupação para o item Reforma (RESIDENCIAL, COMERCIAL OU COMERCIAL E RESIDENCIAL)"_s},
        {u"REFORMA_TIPO_CONSTRUCAO"_s, u"OBRA.CS_TIP_CONSTR_REFOR"_s, u"Tipo de Construção para o item Reforma (ALVENARIA, MADEIRA, MISTA)"_s},
        {u"REFORMA_AREA"_s, u"OBRA.VL_AREA_REFOR"_s, u"Área da Reforma no Alvará"_s},
        {u"NOME_ENGENHEIRO_PROJETO"_s, u"OBRA.NM_ENGENHEIRO_PROJ"_s, u"Nome do Engenheiro/Arquiteto responsável pelo Projeto"_s},
        {u"CREA_ENGENHEIRO_OBRA"_s, u"OBRA.CREA_ENGENHEIRO"_s, u"Número do CREA do Engenheiro Responsável pela Obra"_s},
        {u"CREA_ENGENHEIRO_PROJETO"_s, u"OBRA.CREA_ENGENHEIRO_PROJ"_s, u"Número do CREA do Engenheiro/Arquiteto responsável pelo Projeto"_s},
        {u"NUMERO_UNIDADES"_s, u"OBRA.NU_UNIDADE"_s, u"Número de Unidades da Obra"_s},
        {u"NUMERO_PAVIMENTOS"_s, u"OBRA.NU_PAVIMENTO"_s, u"Número de Pavimentos da Obra"_s},
    };
    return c;
}

// The version changes only how the joined addresses are declared. The column list is the current
// one whatever the version, so the tables must already have the columns of step 5; commands
// therefore calls this from version 5 on only.
QString Schema::createViewExportacao(int versao)
{
    return createView(u"V_DADOS_EXPORTACAO"_s, colunasExportacao(), kFromExportacao, versao);
}

// Maps each index name to the statement that creates it, so a caller can tell the two apart by
// name.
QMap<QString, QString> Schema::indicesVersao7()
{
    // The export list finds the works certified in a month by the certificate's date, and a
    // run finds the "G" marks an interrupted run left without reading every work.
    return {{u"IDX_HABITESE_DT_HABITESE"_s, u"CREATE INDEX IDX_HABITESE_DT_HABITESE ON HABITESE (DT_HABITESE)"_s},
            {u"IDX_OBRA_IN_TRANSMITIDO"_s, u"CREATE INDEX IDX_OBRA_IN_TRANSMITIDO ON OBRA (IN_TRANSMITIDO)"_s}};
}

// NULLIF turns an empty number into NULL, and a unique index accepts any number of NULLs. Two
// works with '' or NULL can thus stand side by side, while a second work with the number '12/2020'
// is refused. Creating the index fails if the table already holds a repeated number.
QString Schema::indiceAlvaraUnico()
{
    // Two works never share a permit number; any number of works may have none yet.
    return u"CREATE UNIQUE INDEX UNQ_OBRA_ID_ALVARA ON OBRA COMPUTED BY (NULLIF(ID_ALVARA, ''))"_s;
}

// Works like the permit index, with '' and NULL both counting as no number. The number is unique
// across the whole table and not just within one work.
QString Schema::indiceVersao8()
{
    // Two certificates never share a number, whichever workstation drew or typed it; a
    // certificate may have none.
    return u"CREATE UNIQUE INDEX UNQ_HABITESE_ID_HABITESE ON HABITESE COMPUTED BY (NULLIF(ID_HABITESE, ''))"_s;
}

// As with the export view, the current column list is used and the version decides only about the
// CAST around joined addresses.
QString Schema::createViewImpressao(int versao)
{
    return createView(u"V_DADOS_IMPRESSAO"_s, colunasImpressao(), kFromImpressao, versao);
}

// Finds the description of a print view column, in upper or lower case. An unknown name gives an
// empty string and no error.
QString Schema::descricaoImpressao(const QString &coluna)
{
    // Filled on the first call from the column list and kept from then on, so later lookups do not
    // walk the list.
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> h;
        for (const ViewColumn &c : colunasImpressao())
            h.insert(c.name, c.description);
        return h;
    }();
    return byName.value(coluna.toUpper());
}

// Gives the table names in creation order. A table with foreign keys comes after the ones it
// refers to, so rows can be inserted table by table in this order; deleting needs the reverse.
QStringList Schema::tabelas()
{
    QStringList r;
    for (const Table &t : tables())
        r << t.name;
    return r;
}

QStringList Schema::comandosVersaoAtual() { return commands(VersaoAtual); }

// The grants alone, for a database that already has the objects of the current version.
QStringList Schema::direitosAplicacao() { return grants(VersaoAtual); }

QStringList Schema::comandosVersao1() { return commands(1); }

// Creates the structure and then records its version. The second step needs VIREO_INI to be
// committed, so the calls cannot be swapped. If the first one throws, no version is written.
void Schema::cria(db::Database &db, int versao)
{
    criaEstrutura(db, versao);
    gravaVersao(db, versao);
}

// Creates the objects without the version row, so a caller that fills the tables itself can have
// that row come from its own data or from gravaVersao.
void Schema::criaEstrutura(db::Database &db, int versao)
{
    // Checked before the transaction starts, so a refused version leaves the database untouched.
    // The versions in between are refused because commands would produce views that those versions
    // did not have.
    if (versao != 1 && versao != VersaoAtual)
        throw db::DbUsageError(u"Não há definição da versão %1 do banco de dados."_s.arg(versao));
    // DDL statements see the changes of the ones before them in the same transaction; rows
    // can be stored in the new tables only after the commit.
    db::Transaction ddl = db.startTransaction();
    // An exception from any statement leaves the loop before the commit below, so the structure is
    // committed only when the whole list has run.
    for (const QString &sql : commands(versao))
        ddl.executeImmediate(sql);
    ddl.commit();
}

// A plain insert: VERSAO_BANCO is a primary key value, so a second call on the same database, or
// one after a restore has brought the row along, fails with a duplicate key. The number is stored
// as text because TX_DESCRICAO is a text column.
void Schema::gravaVersao(db::Database &db, int versao)
{
    db.executeCommitted(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('VERSAO_BANCO', ?)"_s,
                        {QString::number(versao)});
}

} // namespace vireo::domain
