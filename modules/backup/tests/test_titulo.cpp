#include "vireo/backup/TituloBackup.h"

#include <gtest/gtest.h>

using vireo::backup::TituloBackup;

TEST(TituloBackup, BuildsTheFixedWidthTitle)
{
    const QString t = TituloBackup::monta(QStringLiteral("12345678000199"), QStringLiteral("Secretaria de Obras"), 6, 42, 17);
    EXPECT_EQ(t, QStringLiteral("Backup do VireoPref - 12345678000199") + QStringLiteral("Secretaria de Obras").leftJustified(55)
                     + QStringLiteral(" - B.6#A42#H17"));
    // A long department is cut to its 55 characters, a short CNPJ padded to 14.
    const QString longo = TituloBackup::monta(QStringLiteral("123"), QString(70, u'x'), 6, 0, 0);
    EXPECT_EQ(longo.mid(22, 14), QStringLiteral("123           "));
    EXPECT_EQ(longo.mid(36, 55), QString(55, u'x'));
    EXPECT_EQ(longo.mid(91), QStringLiteral(" - B.6#A0#H0"));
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
        {TituloBackup::monta(QStringLiteral("12345678000199"), QStringLiteral("Obras"), 6, 42, 17), true,
         QStringLiteral("12345678000199"), QStringLiteral("Obras"), true, QStringLiteral("6"), true, 42, 17},
        // A department that holds the marks does not move the version or the numbers.
        {TituloBackup::monta(QStringLiteral("12345678000199"), QStringLiteral("Depto B.5 #A99 #H98"), 6, 3, 4), true,
         QStringLiteral("12345678000199"), QStringLiteral("Depto B.5 #A99 #H98"), true, QStringLiteral("6"), true, 3, 4},
        // Without the numbers: both become 0.
        {QStringLiteral("Backup do VireoPref - 12345678000199") + QString(55, u' ') + QStringLiteral(" - B.5"), true,
         QStringLiteral("12345678000199"), QString(), true, QStringLiteral("5"), false, 0, 0},
        // Older copies without the city hall.
        {QStringLiteral("Backup do VireoPref - B.4#A10#H2"), false, QString(), QString(), true, QStringLiteral("4"), true, 10, 2},
        {QStringLiteral("Backup do VireoPref"), false, QString(), QString(), false, QString(), false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.titulo.toStdString());
        const auto t = TituloBackup::interpreta(c.titulo);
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
    EXPECT_FALSE(TituloBackup::interpreta(QStringLiteral("Cópia de outro programa")).has_value());
    EXPECT_FALSE(TituloBackup::interpreta(QString()).has_value());
}
