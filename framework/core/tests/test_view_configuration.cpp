#include "kvx/KvxViewForm.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace kvx;

TEST(KvxViewFormConfiguration, HoldsSettingsInMemoryAndAsText)
{
    QWidget page;
    KvxViewForm view(nullptr, &page);
    EXPECT_TRUE(view.Configuration().sections().isEmpty());
    EXPECT_TRUE(view.ConfigurationText().isEmpty());

    view.SetConfigurationText(QStringLiteral("[Grid]\nColunas=NM_OBRA;ID_ALVARA\nCaminho=C:\\Obras\\\n"));
    EXPECT_EQ(view.Configuration().readString(QStringLiteral("grid"), QStringLiteral("COLUNAS")),
              QStringLiteral("NM_OBRA;ID_ALVARA"));
    // Values as typed: backslashes are no escapes.
    EXPECT_EQ(view.Configuration().readString(QStringLiteral("Grid"), QStringLiteral("Caminho")),
              QStringLiteral("C:\\Obras\\"));

    view.Configuration().writeString(QStringLiteral("Grid"), QStringLiteral("Ordem"), QStringLiteral("Descendente"));
    view.Configuration().writeString(QStringLiteral("Filtro"), QStringLiteral("Mês"), QStringLiteral("Março"));
    KvxViewForm other;
    other.SetConfigurationText(view.ConfigurationText());
    EXPECT_EQ(other.Configuration().sections(), (QStringList{QStringLiteral("Grid"), QStringLiteral("Filtro")}));
    EXPECT_EQ(other.Configuration().keys(QStringLiteral("Grid")),
              (QStringList{QStringLiteral("Colunas"), QStringLiteral("Caminho"), QStringLiteral("Ordem")}));
    EXPECT_EQ(other.Configuration().readString(QStringLiteral("Filtro"), QStringLiteral("Mês")), QStringLiteral("Março"));
}
