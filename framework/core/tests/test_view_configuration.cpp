/*
 * Treats a view form's configuration as one store seen two ways: text set on the form is read back
 * by section and key, and values written through Configuration() come out again in
 * ConfigurationText().
 */
#include "kvx/KvxViewForm.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace kvx;

TEST(KvxViewFormConfiguration, HoldsSettingsInMemoryAndAsText)
{
    QWidget page;
    KvxViewForm view(nullptr, &page);
    EXPECT_TRUE(view.Configuration().sections().isEmpty());
    EXPECT_TRUE(view.ConfigurationText().isEmpty());

    view.SetConfigurationText(u"[Grid]\nColunas=NM_OBRA;ID_ALVARA\nCaminho=C:\\Obras\\\n"_s);
    // Section and key are found whatever their case, and a semicolon does not end the value.
    EXPECT_EQ(view.Configuration().readString(u"grid"_s, u"COLUNAS"_s),
              u"NM_OBRA;ID_ALVARA"_s);
    // Values as typed: backslashes are no escapes.
    EXPECT_EQ(view.Configuration().readString(u"Grid"_s, u"Caminho"_s),
              u"C:\\Obras\\"_s);

    view.Configuration().writeString(u"Grid"_s, u"Ordem"_s, u"Descendente"_s);
    view.Configuration().writeString(u"Filtro"_s, u"Mês"_s, u"Março"_s);
    // The text alone carries everything to a second form, accents and the order of sections and
    // keys included.
    KvxViewForm other;
    other.SetConfigurationText(view.ConfigurationText());
    EXPECT_EQ(other.Configuration().sections(), (QStringList{u"Grid"_s, u"Filtro"_s}));
    EXPECT_EQ(other.Configuration().keys(u"Grid"_s),
              (QStringList{u"Colunas"_s, u"Caminho"_s, u"Ordem"_s}));
    EXPECT_EQ(other.Configuration().readString(u"Filtro"_s, u"Mês"_s), u"Março"_s);
}
