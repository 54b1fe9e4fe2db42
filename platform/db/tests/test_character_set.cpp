#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/Windows1252.h"
#include "vireo/test/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace vireo::db;
using vireo::test::TempDir;

namespace {

// Every character of the code page that a register's text can hold.
QString everyCharacter()
{
    QString s;
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            s += vireo::fromWindows1252(QByteArray(1, char(b)));
    return s + u"\r\n\t"_s;
}

class CharacterSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        Database db = Database::create(params);
        db.executeCommitted(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(300), CS CHAR(8), "
                            "TX BLOB SUB_TYPE TEXT)"_s);
    }

    Database attach(CharacterSet cs) const
    {
        ConnectionParams p = params;
        p.characterSet = cs;
        return Database::attach(p);
    }

    static void insert(Database &db, int id, const Value &nm, const Value &cs, const Value &tx)
    {
        db.executeCommitted(u"INSERT INTO T (ID, NM, CS, TX) VALUES (?, ?, ?, ?)"_s, {id, nm, cs, tx});
    }

    static Row rowOf(Database &db, int id, bool asBytes = false)
    {
        Transaction tr = db.startTransaction();
        Statement st = db.prepare(tr, u"SELECT NM, CS, TX FROM T WHERE ID = ?"_s);
        st.setTextAsBytes(asBytes);
        st.setParam(0, id);
        st.execute(tr);
        EXPECT_TRUE(st.fetch()) << id;
        return st.row();
    }

    TempDir dir;
    ConnectionParams params;
};

} // namespace

// What the program writes through its UTF-8 attachment is stored as the columns' Windows-1252:
// a Windows-1252 attachment reads the same characters, as bytes of the code page, and so does
// anything that reads the file.
TEST_F(CharacterSetTest, TextOfTheProgramIsStoredInTheCodePage)
{
    const QString all = everyCharacter();
    const QString marca = u"Observação única nº 1 — São João"_s;
    const QString longo = (u"Página longa, à mão "_s + all).repeated(400); // several pages
    {
        Database program = attach(CharacterSet::Utf8);
        insert(program, 1, all.left(300), u"Ação"_s, all);
        insert(program, 2, marca, u"Ç"_s, longo);
        insert(program, 5, {}, {}, marca);
        program.executeCommitted(u"INSERT INTO T (ID, NM, TX) VALUES (3, 'Ligação', 'Literal: Conceição')"_s);
        EXPECT_THROW(insert(program, 4, u"Ω"_s, {}, {}), FbError);
        EXPECT_THROW(insert(program, 4, {}, {}, u"Ω"_s), FbError);
    }
    Database win = attach(CharacterSet::Win1252);
    const Row r1 = rowOf(win, 1);
    EXPECT_EQ(r1[0].toString(), all.left(300));
    EXPECT_EQ(r1[1].toString(), u"Ação"_s); // the CHAR's blanks dropped
    EXPECT_EQ(r1[2].toString(), all);
    const Row b1 = rowOf(win, 1, true);
    ASSERT_EQ(b1[2].typeId(), QMetaType::QByteArray);
    EXPECT_EQ(b1[0].toByteArray(), *vireo::toWindows1252(all.left(300)));
    EXPECT_EQ(b1[1].toByteArray(), "A\xE7\xE3o");
    EXPECT_EQ(b1[2].toByteArray(), *vireo::toWindows1252(all));
    EXPECT_EQ(rowOf(win, 2, true)[2].toByteArray(), *vireo::toWindows1252(longo));
    const Row b3 = rowOf(win, 3, true);
    EXPECT_EQ(b3[0].toByteArray(), "Liga\xE7\xE3o");
    EXPECT_EQ(b3[2].toByteArray(), "Literal: Concei\xE7\xE3o");
    win.detach();

    // Short values only: a long one leaves its UTF-8 temporary BLOB behind on free pages.
    QFile file(params.serverName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains(*vireo::toWindows1252(marca)));
    EXPECT_FALSE(stored.contains(marca.toUtf8()));
    EXPECT_TRUE(stored.contains("Literal: Concei\xE7\xE3o"));
}

// The program may read through either attachment and write through either: the characters
// stay the same, a character outside the code page is refused, and bytes go in as they are.
TEST_F(CharacterSetTest, EitherAttachmentReadsAndWritesTheSameText)
{
    const QString all = everyCharacter();
    {
        Database win = attach(CharacterSet::Win1252);
        insert(win, 1, all.left(300), u"Ação"_s, all);
        insert(win, 2, u"x"_s, {}, QByteArray("bytes: \xE7\x80"));
        EXPECT_THROW(insert(win, 3, u"Ω"_s, {}, {}), FbError);
        EXPECT_THROW(insert(win, 3, {}, {}, u"Ω"_s), FbError);
        // Parameters of a query compare as text, too.
        EXPECT_EQ(win.scalar(u"SELECT ID FROM T WHERE NM = ? AND CS = ?"_s, {all.left(300), u"Ação"_s}).toInt(), 1);
    }
    Database program = attach(CharacterSet::Utf8);
    const Row r1 = rowOf(program, 1);
    EXPECT_EQ(r1[0].toString(), all.left(300));
    EXPECT_EQ(r1[1].toString(), u"Ação"_s);
    EXPECT_EQ(r1[2].toString(), all);
    EXPECT_EQ(rowOf(program, 2)[2].toString(), u"bytes: ç€"_s);
    EXPECT_EQ(program.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 2);
}

// A Windows-1252 attachment hands the engine the code page's bytes itself: what it stores for
// any text, column or BLOB, is what the program's attachment stores, and what one refuses the
// other refuses.
TEST_F(CharacterSetTest, CodePageBytesSentDirectlyStoreWhatTheProgramStores)
{
    const QString tabela = everyCharacter();
    const QStringList textos{u"Ação nº 1 — São João € ™"_s, tabela.left(300), u""_s, u"Ω"_s, u"a\u0081b"_s,
                             u"x\u009Dy"_s, u"antes ✓ depois"_s, u"\U0001F600"_s};
    Database program = attach(CharacterSet::Utf8);
    Database win = attach(CharacterSet::Win1252);
    int id = 0;
    for (const QString &t : textos) {
        for (bool blob : {false, true}) {
            const int a = ++id, b = ++id;
            const Value nm = blob ? Value() : Value(t), tx = blob ? Value(t) : Value(), cs = blob ? Value() : Value(t.left(8));
            bool refusedByProgram = false, refusedByWin = false;
            try {
                insert(program, a, nm, cs, tx);
            } catch (const FbError &) {
                refusedByProgram = true;
            }
            try {
                insert(win, b, nm, cs, tx);
            } catch (const FbError &) {
                refusedByWin = true;
            }
            ASSERT_EQ(refusedByProgram, refusedByWin) << t.toStdString() << " blob " << blob;
            if (refusedByProgram)
                continue;
            const Row ra = rowOf(win, a, true), rb = rowOf(win, b, true);
            EXPECT_EQ(ra, rb) << t.toStdString() << " blob " << blob;
            EXPECT_EQ(rowOf(program, b), rowOf(program, a)) << t.toStdString() << " blob " << blob;
        }
    }
    // A long text BLOB in the code page, several segments long.
    const QString longo = (u"Página longa, à mão "_s + tabela).repeated(400);
    insert(win, 1000, {}, {}, longo);
    EXPECT_EQ(rowOf(program, 1000)[2].toString(), longo);
    EXPECT_EQ(rowOf(win, 1000, true)[2].toByteArray(), *vireo::toWindows1252(longo));
}
