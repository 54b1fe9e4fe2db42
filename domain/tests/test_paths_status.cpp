/*
 * Exercises the status window through its text, its visibility and the labels found by object
 * name. One test looks at the shared window and leaves it hidden; the other shows and hides a
 * window of its own, so neither disturbs the other. Both need a running QApplication with a
 * screen.
 */
#include "vireo/domain/TfrmStatus.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::domain::TfrmStatus;

TEST(StatusWindow, StartsHiddenWithItsTitleAndFirstLine)
{
    TfrmStatus *w = vireo::domain::frmStatus();
    ASSERT_NE(w, nullptr);
    // A second call must return the same object, so that callers share one window.
    EXPECT_EQ(vireo::domain::frmStatus(), w);
    EXPECT_EQ(w->objectName(), u"frmStatus"_s);
    EXPECT_EQ(w->windowTitle(), u"MERV"_s);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->text(), u"Inicializando..."_s);
    auto *picture = w->findChild<QLabel *>(u"imgStatus"_s);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    auto *line = w->findChild<QLabel *>(u"lblStatus"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->font().bold());
    ASSERT_NE(w->layout(), nullptr);
    EXPECT_LT(w->layout()->indexOf(picture), w->layout()->indexOf(line)) << "the picture goes above the line";
}

TEST(StatusWindow, EmptyMessageHidesAndTheNextShowsAgain)
{
    TfrmStatus w;
    w.ShowMessage(u"Conectando ao banco de dados..."_s);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), u"Conectando ao banco de dados..."_s);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.frameGeometry().center(), screen.center());

    // An empty message hides the window but leaves the last text in place, as the next two checks
    // show.
    w.ShowMessage(QString());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.text(), u"Conectando ao banco de dados..."_s);

    w.ShowMessage(u"Verificando a versão do banco..."_s);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), u"Verificando a versão do banco..."_s);
}
