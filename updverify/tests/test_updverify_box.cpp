// The window plug-in of updverify: its error box, loaded as the program loads it.
#include "ErrorBox.h"
#include "UpdVerifier.h"
#include "vireo/test/ModalDriver.h"

#include <QAbstractButton>
#include <QLibrary>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace vireo::updverify;

TEST(UpdVerifyBox, ShowsTheErrorOnTopWithTheTextsLineBreaks)
{
    QLibrary plugin(QString::fromUtf8(UPDVERIFY_BOX_PLUGIN));
    ASSERT_TRUE(plugin.load()) << plugin.errorString().toStdString();
    // Only resolved, not called: the program uses the window only when it finds both functions.
    ASSERT_NE(plugin.resolve(kCreateApplication), nullptr);
    auto show = reinterpret_cast<ShowErrorBox>(plugin.resolve(kShowErrorBox));
    ASSERT_NE(show, nullptr);

    QString title, text;
    bool onTop = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The driver is set up before show because the box holds that call until it is closed.
    // ASSERT_NE leaves only this lambda, and the click on OK lets show return.
    vireo::test::ModalDriver driver([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Ok)->click();
    });
    // The breaks are mixed on purpose: the pair \r\n and the lone \r must each become one \n,
    // which gives three lines.
    show(UpdVerifier::MessageTitle, u"Primeira linha\r\nSegunda\rTerceira"_s);
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(title, u"Atualização do ZENTA"_s);
    EXPECT_EQ(text, u"Primeira linha\nSegunda\nTerceira"_s);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(onTop);
}
