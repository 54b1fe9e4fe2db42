// mover-para-servidor: an embedded register moved into a new register on a Firebird server.
// The works go through the backup module's copy and restore (the same .bks a nightly copy
// writes); the other tables (users, reference tables) and every generator are copied as
// they are. The local file is renamed ".migrado" only after the counts agree.
#include "Cli.h"
#include "CliConnection.h"

#include "vireo/backup/CopiaBanco.h"
#include "vireo/backup/RestauracaoBanco.h"
#include "vireo/backup/TabelasBackup.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/ConnectionFor.h"
#include "vireo/domain/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::cli;

namespace {

// The columns a row is copied by: stored ones only, not those computed from others.
QStringList storedColumns(db::Database &db, const QString &table)
{
    // System names are stored padded with blanks, hence TRIM. The table name is compared as a
    // value, so it must be written as the catalogue stores it. Ordering by position gives
    // copyOtherTables a stable column list.
    QStringList r;
    for (const db::Row &row : db.queryAll(u"SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                          u"JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                          u"WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL "
                                          u"ORDER BY RF.RDB$FIELD_POSITION"_s,
                                          {db::Value(table)}))
        r << row.front().toString();
    return r;
}

// An identifier cannot be a statement parameter, so the name goes into the text; callers pass
// names from the schema list or a literal.
qint64 rowCount(db::Database &db, const QString &table)
{
    return db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toLongLong();
}

// Leaves out the engine's own generators; COALESCE makes a null system flag count as zero, a user
// generator.
QStringList generators(db::Database &db)
{
    QStringList r;
    for (const db::Row &row : db.queryAll(u"SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                          u"WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"_s))
        r << row.front().toString();
    return r;
}

// A step of 0 reads the generator without advancing it, so comparing the two databases does not
// change either.
qint64 generatorValue(db::Database &db, const QString &name)
{
    return db.scalar(u"SELECT GEN_ID(%1, 0) FROM RDB$DATABASE"_s.arg(name)).toLongLong();
}

// The tables outside the works' copy, replaced in the target by the local rows, in one
// transaction (emptied children first, filled parents first).
void copyOtherTables(db::Database &src, db::Database &dst, const QStringList &tables)
{
    // A snapshot shows the tables as they stood at one moment, so rows read from different tables
    // belong together.
    db::Transaction read = src.startTransaction({db::TransactionOptions::Isolation::Snapshot, true});
    db::Transaction write = dst.startTransaction();
    // The list has parents before children; walking it backwards deletes the referring rows before
    // those they refer to.
    for (auto t = tables.crbegin(); t != tables.crend(); ++t)
        write.executeImmediate(u"DELETE FROM %1"_s.arg(*t));
    for (const QString &table : tables) {
        const QStringList columns = storedColumns(src, table);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        // Both statements use the same column list, so each fetched row lines up with the marks of
        // the insert. Three columns give "?, ?, ?".
        db::Statement select = src.prepare(read, u"SELECT %1 FROM %2"_s.arg(columns.join(u", "_s), table));
        db::Statement insert = dst.prepare(
            write, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u", "_s), marks.join(u", "_s)));
        select.execute(read);
        while (select.fetch()) {
            insert.setParams(select.row());
            insert.execute(write);
        }
    }
    // One commit covers the deletions and insertions of all the tables, so the target does not
    // pass through a committed state with emptied tables.
    write.commit();
    read.commit();
}

// Works in a fixed order: refusals, other tables, works, generators, comparison, rename. The
// target is committed in stages, so a late failure can leave rows there; the local file is only
// read until the final rename. A run that stopped before any work was restored can be repeated,
// because copyOtherTables empties its tables first.
int mover(const QStringList &argv, Io &io)
{
    const Args args(argv, kConnectionValues, kConnectionFlags);
    args.expectPositional(2, 2);
    const QString local = QFileInfo(args.positional().at(0)).absoluteFilePath();
    const QString target = args.positional().at(1);
    // The argument is parsed as typed, because in local a relative path already has the current
    // folder in front of it.
    if (db::DatabasePath::parse(args.positional().at(0)).server.isEmpty() == false)
        throw UsageError(u"LOCAL deve ser um arquivo deste computador."_s);
    if (db::DatabasePath::parse(target).server.isEmpty())
        throw UsageError(u"O destino deve ser servidor:caminho (o banco criado por server-setup.sh)."_s);
    if (!QFileInfo::exists(local))
        throw Failed(u"O arquivo %1 não existe."_s.arg(local));
    const QString moved = local + u".migrado"_s;
    // QFile::rename does not overwrite an existing file, so a name already taken is found here and
    // not after the whole copy.
    if (QFileInfo::exists(moved))
        throw Failed(u"O arquivo %1 já existe; nada foi alterado."_s.arg(moved));

    // These overrides serve the local file only; the target takes its account and password from
    // the command line options through connectionParams.
    domain::ConnectionOverrides embedded;
    embedded.account = domain::ConnectionOverrides::Account::Administrator;
    const db::ConnectionParams dstParams = connectionParams(target, args, io);
    try {
        db::Database src = attachDatabase(domain::connectionFor(local, {}, embedded));
        db::Database dst = attachDatabase(dstParams);
        // A target with works is refused before anything is written to it. Failed is not caught by
        // the handler below, so its message reaches main unchanged.
        if (const qint64 works = rowCount(dst, u"OBRA"_s); works > 0)
            throw Failed(u"O banco %1 já tem %2 obra(s); nada foi alterado."_s.arg(target).arg(works));
        if (const int others = backup::RestauracaoBanco::outrasConexoes(dst); others > 0)
            throw Failed(u"Há %1 outra(s) conexão(ões) com o banco %2; nada foi alterado."_s.arg(others).arg(target));

        // Splits the schema in two: tables named by the backup module travel in the archive, the
        // rest row by row. Taking the rest by exclusion means that a schema table the backup does
        // not name is still copied.
        QStringList otherTables;
        for (const QString &t : domain::Schema::tabelas())
            if (!backup::TabelasBackup::nomes().contains(t, Qt::CaseInsensitive))
                otherTables << t;
        copyOtherTables(src, dst, otherTables);
        io.err << u"Usuários e tabelas de referência copiados.\n"_s;

        // The folder and the archive in it are removed when tmp goes out of scope, also when an
        // exception leaves the block.
        QTemporaryDir tmp;
        if (!tmp.isValid())
            throw Failed(u"Não foi possível criar uma pasta temporária."_s);
        const QString archive = tmp.filePath(u"mover.bks"_s);
        const backup::ResultadoCopia copy = backup::CopiaBanco(src).copia(archive);
        if (!copy.sucesso)
            throw Failed(copy.mensagem + u' ' + copy.detalhe);
        backup::EventosBackup events;
        // A new register has no city hall of its own yet; anything else stops the move.
        events.pergunta = [](backup::Pergunta p, const QString &) { return p == backup::Pergunta::OutraPrefeitura; };
        const backup::ResultadoRestauracao restored = backup::RestauracaoBanco(dst, events).restaura(archive);
        if (!restored.sucesso)
            throw Failed(u"A cópia das obras para o servidor falhou: %1 %2"_s.arg(restored.mensagem, restored.detalhe));

        {
            // Set after the rows are in, so that the source's values replace whatever the inserts
            // may have done to the target's generators. The names come from the source; one the
            // target lacks raises an engine error and stops the move.
            db::Transaction tr = dst.startTransaction();
            for (const QString &g : generators(src))
                tr.executeImmediate(u"SET GENERATOR %1 TO %2"_s.arg(g).arg(generatorValue(src, g)));
            tr.commit();
        }

        // Differences are gathered over all tables and generators before failing, so one run
        // reports them together. Rows are compared by number, not by content: 120 here and 119
        // there is a difference, 120 changed rows are not.
        QStringList differences;
        for (const QString &t : domain::Schema::tabelas()) {
            const qint64 a = rowCount(src, t), b = rowCount(dst, t);
            io.out << u"  %1 %2 registros\n"_s.arg(t.leftJustified(14)).arg(b);
            if (a != b)
                differences << u"%1: %2 no arquivo local, %3 no servidor"_s.arg(t).arg(a).arg(b);
        }
        for (const QString &g : generators(src)) {
            const qint64 a = generatorValue(src, g), b = generatorValue(dst, g);
            io.out << u"  %1 = %2\n"_s.arg(g.leftJustified(14)).arg(b);
            if (a != b)
                differences << u"%1: %2 no arquivo local, %3 no servidor"_s.arg(g).arg(a).arg(b);
        }
        if (!differences.isEmpty())
            throw Failed(u"As contagens não conferem; o arquivo local não foi alterado:\n"_s + differences.join(u'\n'));
        // The embedded engine has to let go of the local file before it is renamed.
        src.detach();
        dst.detach();
    } catch (const db::FbError &e) {
        throw Failed(u"Erro do banco de dados: "_s + e.message() + u"\nO arquivo local não foi alterado."_s);
    }
    // The data is already complete on the server here, so a failed rename leaves two usable
    // registers; the message asks the user to rename the old one by hand.
    if (!QFile::rename(local, moved))
        throw Failed(u"O registro foi copiado, mas não foi possível renomear %1: renomeie-o antes de usar o servidor."_s
                         .arg(local));
    io.out << u"Registro movido para %1. O arquivo local agora se chama %2.\n"_s.arg(target, moved);
    return int(Ok);
}

const bool registered = registerCommand(
    {u"mover-para-servidor"_s, u"Move um banco local para o banco de um servidor Firebird"_s,
     u"Uso: vireo-cli mover-para-servidor LOCAL.idb SERVIDOR:CAMINHO\n"
     u"\n"
     u"Copia todos os registros e geradores do banco local (o motor embutido) para o banco do\n"
     u"servidor, criado por scripts/server-setup.sh: as obras pela cópia e restauração do módulo\n"
     u"de cópias de segurança, os usuários e as tabelas de referência como estão. Recusa um\n"
     u"destino que já tem obras. Depois confere as contagens de cada tabela e os geradores e só\n"
     u"então renomeia o arquivo local para LOCAL.idb.migrado, para que nenhuma estação continue\n"
     u"gravando nele.\n"
     u"\n"_s + kConnectionHelp,
     mover});

} // namespace
