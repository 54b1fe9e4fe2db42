// The windows QorLib puts behind QorCore's handlers: the error box, the archive's volume
// question and the event loop kept running during a run.
#include "qor/BackupFile.h"
#include "qor/ErrorReporter.h"
#include "qor/WidgetHandlers.h"
#include "vireo/test/ModalDriver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

using namespace Qt::StringLiterals;

using qor::ErrorReporter;
using qor::TBackupFile;

namespace {

// The properties are copied out because the checks run after the box has been closed.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    bool onTop;
};

// Records the box and presses one of its buttons.
std::function<void(QWidget *)> answer(std::vector<SeenBox> &seen, QMessageBox::StandardButton button)
{
    // seen is held by reference, so it must outlive the driver that is given this function; the
    // tests declare it first.
    return [&seen, button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                        box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
        // The button must be one of the box's standard buttons; button() returns null for another.
        box->button(button)->click();
    };
}

// The hooks are static and so shared by all tests in the process: SetUp installs them and TearDown
// clears them again. The temporary folder belongs to the fixture, so each test starts with an
// empty one.
class WidgetHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qor::installWidgetHandlers();
    }
    void TearDown() override
    {
        ErrorReporter::setMessageBoxHook({});
        TBackupFile::setDiskPromptHook({});
        TBackupFile::setEventPump({});
    }

    // A file that does not compress, of the given size.
    QString source(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        // A fixed seed gives the same bytes on each run, so the size of the archive does not vary
        // with chance.
        QRandomGenerator gen(7);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        const QString name = dir.filePath(u"dados.bin"_s);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // f is closed and flushed when it goes out of scope here, before the caller reads the
        // file.
        return name;
    }
    QString archive() const { return dir.filePath(u"copia.bks"_s); }

    QTemporaryDir dir;
};

TEST_F(WidgetHandlers, AnErrorWithoutItsEventOpensTheErrorBoxOnTop)
{
    std::vector<SeenBox> seen;
    // Set up before the call that opens the box, because the box is answered while that call is
    // still running.
    vireo::test::ModalDriver driver(answer(seen, QMessageBox::Ok));
    TBackupFile a;
    a.MessageError(TBackupFile::ErrCompression);
    EXPECT_FALSE(driver.timedOut());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, u"Erro"_s);
    EXPECT_EQ(seen[0].text, u"Erro na compressão"_s);
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(seen[0].onTop);

    // The component's own event takes the report instead of the box.
    QString reported;
    a.setOnError([&](TBackupFile &, qint32, const QString &text) { reported = text; });
    a.MessageError(TBackupFile::ErrArchiveType);
    EXPECT_EQ(reported, u"Tipo de arquivo inválido"_s);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WidgetHandlers, TheNextVolumeIsAskedForInAQuestionBox)
{
    const QString file = source(60000);
    for (const auto button : {QMessageBox::Ok, QMessageBox::Cancel}) {
        SCOPED_TRACE(button == QMessageBox::Ok ? "OK" : "Cancel");
        // Clears what the previous pass left; an old volume 2 would satisfy the exists() check
        // below.
        QFile::remove(archive());
        QFile::remove(TBackupFile::VolumeFileName(archive(), 2));
        std::vector<SeenBox> seen;
        vireo::test::ModalDriver driver(answer(seen, button));
        TBackupFile a;
        a.setMaxSize(TBackupFile::MinimumMaxSize);
        const bool done = a.Backup({file}, archive());
        EXPECT_FALSE(driver.timedOut());
        // At least one: after OK a further volume may ask again, while Cancel ends the run at the
        // first question.
        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, u"Informação"_s);
        EXPECT_EQ(seen[0].text, u"Por favor, insira o disquete nº 2 para continuar."_s);
        EXPECT_EQ(seen[0].icon, QMessageBox::Question);
        EXPECT_EQ(seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_TRUE(seen[0].onTop);
        if (button == QMessageBox::Ok) {
            EXPECT_TRUE(done);
            EXPECT_TRUE(QFileInfo::exists(TBackupFile::VolumeFileName(archive(), 2)));
        } else {
            EXPECT_FALSE(done);
            EXPECT_EQ(seen.size(), 1u);
        }
    }
}

TEST_F(WidgetHandlers, TheEventLoopRunsDuringAnArchiveRunOnlyWithThePump)
{
    const QString file = source(200000);
    for (const bool pump : {true, false}) {
        SCOPED_TRACE(pump ? "pump" : "no pump");
        // SetUp installed the pump, so the pass that needs it comes first; once cleared here,
        // nothing in the loop puts it back.
        if (!pump)
            TBackupFile::setEventPump({});
        bool timerRan = false;
        bool ranDuringTheRun = false;
        // A zero timer fires only when events are processed, so it can fire during Backup only if
        // the pump runs the loop.
        QTimer::singleShot(0, [&] { timerRan = true; });
        TBackupFile a;
        a.setOnProgress([&](TBackupFile &, const QString &name, int, bool &) {
            if (!name.isEmpty() && timerRan)
                ranDuringTheRun = true;
        });
        QFile::remove(archive());
        ASSERT_TRUE(a.Backup({file}, archive()));
        EXPECT_EQ(ranDuringTheRun, pump);
        // Without the pump the timer is still pending. Delivering it here shows that it was only
        // delayed, and does so before the variable it refers to goes out of scope.
        QCoreApplication::processEvents();
        EXPECT_TRUE(timerRan);
    }
}

} // namespace
