/*
 * Checks that monta() and interpreta() agree on the layout of a backup's title. The first test
 * pins the exact character positions that monta() writes; the second gives interpreta() titles of
 * several forms and compares the fields it returns. Two of those titles come from monta() and so
 * check the round trip, the others are literal texts with parts left out. A text that is not such
 * a title must give an empty optional.
 */
#include "vireo/backup/TituloBackup.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::backup::TituloBackup;

TEST(TituloBackup, BuildsTheFixedWidthTitle)
{
    const QString t = TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Obras"_s, 6, 42, 17);
    EXPECT_EQ(t, u"Backup do VireoPref - 12345678000199"_s + u"Secretaria de Obras"_s.leftJustified(55)
                     + u" - B.6#A42#H17"_s);
    // A long department is cut to its 55 characters, a short CNPJ padded to 14.
    const QString longo = TituloBackup::monta(u"123"_s, QString(70, u'x'), 6, 0, 0);
    // The prefix takes 22 characters (0 to 21), so the CNPJ is at 22 to 35, the department at 36
    // to 90, and the suffix starts at 22 + 14 + 55 = 91.
    EXPECT_EQ(longo.mid(22, 14), u"123           "_s);
    EXPECT_EQ(longo.mid(36, 55), QString(55, u'x'));
    EXPECT_EQ(longo.mid(91), u" - B.6#A0#H0"_s);
}

TEST(TituloBackup, ParsesEveryFormOfTitle)
{
    struct Case
    {
        QString titulo;
        bool prefeitura;
        QString cnpj, departamento;
        bool versao;
        QString textoVersao;
        bool numeros;
        int alvara, habitese;
    };
    const Case cases[] = {
        {TituloBackup::monta(u"12345678000199"_s, u"Obras"_s, 6, 42, 17), true,
         u"12345678000199"_s, u"Obras"_s, true, u"6"_s, true, 42, 17},
        // A department that holds the marks does not move the version or the numbers.
        {TituloBackup::monta(u"12345678000199"_s, u"Depto B.5 #A99 #H98"_s, 6, 3, 4), true,
         u"12345678000199"_s, u"Depto B.5 #A99 #H98"_s, true, u"6"_s, true, 3, 4},
        // Without the numbers: both become 0.
        {u"Backup do VireoPref - 12345678000199"_s + QString(55, u' ') + u" - B.5"_s, true,
         u"12345678000199"_s, QString(), true, u"5"_s, false, 0, 0},
        // Older copies without the city hall.
        {u"Backup do VireoPref - B.4#A10#H2"_s, false, QString(), QString(), true, u"4"_s, true, 10, 2},
        {u"Backup do VireoPref"_s, false, QString(), QString(), false, QString(), false, 0, 0},
    };
    for (const Case &c : cases) {
        // Puts the title in the failure message, as the cases share the same checks.
        SCOPED_TRACE(c.titulo.toStdString());
        const auto t = TituloBackup::interpreta(c.titulo);
        // ASSERT leaves the test here, because the lines below dereference the optional.
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->temPrefeitura, c.prefeitura);
        EXPECT_EQ(t->cnpj, c.cnpj);
        EXPECT_EQ(t->departamento, c.departamento);
        EXPECT_EQ(t->temVersao, c.versao);
        EXPECT_EQ(t->versao, c.textoVersao);
        EXPECT_EQ(t->temNumeros, c.numeros);
        EXPECT_EQ(t->alvara, c.alvara);
        EXPECT_EQ(t->habitese, c.habitese);
    }
    EXPECT_FALSE(TituloBackup::interpreta(u"Cópia de outro programa"_s).has_value());
    EXPECT_FALSE(TituloBackup::interpreta(QString()).has_value());
}
