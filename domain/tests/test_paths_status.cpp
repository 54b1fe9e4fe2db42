#include "vireo/domain/TfrmStatus.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>

#include <gtest/gtest.h>

using vireo::domain::TfrmStatus;

TEST(StatusWindow, StartsHiddenWithItsTitleAndFirstLine)
{
    TfrmStatus *w = vireo::domain::frmStatus();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(vireo::domain::frmStatus(), w);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmStatus"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MERV"));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->text(), QStringLiteral("Inicializando..."));
    auto *picture = w->findChild<QLabel *>(QStringLiteral("imgStatus"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    auto *line = w->findChild<QLabel *>(QStringLiteral("lblStatus"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->font().bold());
    ASSERT_NE(w->layout(), nullptr);
    EXPECT_LT(w->layout()->indexOf(picture), w->layout()->indexOf(line)) << "the picture goes above the line";
}

TEST(StatusWindow, EmptyMessageHidesAndTheNextShowsAgain)
{
    TfrmStatus w;
    w.ShowMessage(QStringLiteral("Conectando ao banco de dados..."));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), QStringLiteral("Conectando ao banco de dados..."));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.frameGeometry().center(), screen.center());

    w.ShowMessage(QString());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.text(), QStringLiteral("Conectando ao banco de dados..."));

    w.ShowMessage(QStringLiteral("Verificando a versão do banco..."));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), QStringLiteral("Verificando a versão do banco..."));
}
