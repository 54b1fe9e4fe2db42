// The postal-code lookup as the host gets it: the plug-in file loaded, its interface class
// created by name, the view docked into a page, offscreen, with the message seam.
#include "CepFixture.h"

#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxError.h"
#include "kvx/KvxModuleInterface.h"
#include "kvx/KvxPackage.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxViewForm.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Session.h"
#include "vireo/ui/ActionList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace vireo;
using namespace vireo::cep::test;
using namespace Qt::StringLiterals;

namespace {

// The module's own answer, which OpenView asks for.
struct ViewAccess : kvx::KvxModuleInterface
{
    // Naming GetView through the derived struct meets the language's rule for protected members,
    // and the resulting pointer can still be applied to an object of the base type.
    static kvx::KvxViewForm *get(kvx::KvxModuleInterface &intf, int index, QWidget *parent)
    {
        return (intf.*(&ViewAccess::GetView))(index, parent);
    }
};
kvx::KvxViewForm *GetView(kvx::KvxModuleInterface &intf, int index, QWidget *parent)
{
    return ViewAccess::get(intf, index, parent);
}

// Each test gets its own database, interface object and docked view. The helpers reach the widgets
// by object name, so renaming one in the plug-in breaks the tests and not the build.
class CepView : public CepDatabase
{
protected:
    void SetUp() override
    {
        // The database must be registered before the view is opened, since the view works on the
        // program's connection.
        CepDatabase::SetUp();
        kvx::KvxPackage::LoadPackage(u"CepTables50.bpl"_s, QString::fromUtf8(CEP_PLUGIN_DIR));
        ASSERT_TRUE(kvx::KvxClassRegistry::IsRegistered(u"TTBIntf"_s));
        intf.reset(kvx::KvxClassRegistry::Create(u"TTBIntf"_s));
        page = new QWidget;
        page->resize(1000, 600);
        view = intf->OpenView(1, page);
        ASSERT_TRUE(view);
        // Closing is only counted, which lets a test check that the view asked to be closed.
        view->setOnClose([this](kvx::KvxViewForm *, kvx::TCloseAction &) { ++closes; });
        page->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The page takes the docked view with it while the interface that supplied the view still
        // exists; the database goes last, after its users.
        delete page;
        intf.reset();
        CepDatabase::TearDown();
    }

    // Reports the missing name in the failure, as a bare null pointer would not say which widget
    // was absent.
    template <class T>
    T *child(const char *name)
    {
        T *w = view->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QAction *action(const char *name) { return child<QAction>(name); }
    bool enabled(const char *name)
    {
        // The action list is refreshed first, so the answer reflects the boxes and rows as they
        // are now and not as they were at the last update.
        child<vireo::ui::ActionList>("actlMain")->update();
        return action(name)->isEnabled();
    }
    kvx::KvxdxDBGrid *grid() { return child<kvx::KvxdxDBGrid>("kvxDBGrid"); }
    kvx::KvxQuery *result() { return qobject_cast<kvx::KvxQuery *>(grid()->dataSet()); }
    // The codes the grid shows, sorted.
    QStringList shown()
    {
        QStringList r;
        kvx::KvxQuery *q = result();
        // An absent or closed query gives an empty list, so a test can call this before the first
        // search.
        if (!q || !q->isActive())
            return r;
        for (int i = 0; i < q->fetchedRowCount(); ++i)
            r << q->valueAt(i, q->fieldByName(u"NU_CEP"_s)).toString();
        std::sort(r.begin(), r.end());
        return r;
    }
    // Replaces the box's content through key events, so what the box does to typed text is
    // exercised as well; "d'água" ends up as "D'ÁGUA".
    void type(const char *box, const QString &text)
    {
        QLineEdit *e = child<QLineEdit>(box);
        e->clear();
        // As typed, character by character (also those the test library has no key for).
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &press);
        }
    }
    // Omitted arguments empty their boxes, so no text is left over from an earlier search. The
    // action must be enabled, which means that at least one text has to be long enough.
    QStringList search(const QString &cep, const QString &rua = {}, const QString &mun = {})
    {
        type("edtCep", cep);
        type("edtLogradouro", rua);
        type("edtMunicipio", mun);
        EXPECT_TRUE(enabled("actPesquisar"));
        child<QPushButton>("btnPesquisar")->click();
        return shown();
    }

    std::unique_ptr<kvx::KvxModuleInterface> intf;
    QWidget *page = nullptr;
    // Becomes null by itself if the view is destroyed before the test ends.
    QPointer<kvx::KvxViewForm> view;
    int closes = 0;
};

} // namespace

TEST_F(CepView, TheInterfaceOffersOneViewAndOnlyWithAParent)
{
    EXPECT_EQ(view->objectName(), u"frmTabCEP"_s);
    // A second call returns the same view rather than creating another, and once it exists no
    // parent is needed.
    EXPECT_EQ(intf->OpenView(1, page), view.data());
    EXPECT_EQ(intf->OpenView(1, nullptr), view.data()); // the one already handed out
    std::unique_ptr<kvx::KvxModuleInterface> outra(kvx::KvxClassRegistry::Create(u"TTBIntf"_s));
    EXPECT_EQ(outra->OpenView(1, nullptr), nullptr);
    QWidget p;
    // The host's OpenView refuses an index beyond the module's views before asking it.
    EXPECT_THROW(outra->OpenView(2, &p), std::exception);
    try {
        // Calls the module's own method directly, because OpenView would refuse the index first
        // and the module's message would never be seen.
        GetView(*outra, 2, &p);
        ADD_FAILURE() << "no error";
    } catch (const kvx::EKvxError &e) {
        EXPECT_EQ(e.message(), u"TTBIntf.GetView: Código de View inválido"_s);
    }
}

TEST_F(CepView, TheSearchFollowsTheBoxes)
{
    kvx::MessageRecorder rec;
    EXPECT_FALSE(enabled("actPesquisar"));
    // One character is too short by itself; below, the same "8" is accepted once the municipality
    // is filled too.
    type("edtCep", u"8"_s);
    EXPECT_FALSE(enabled("actPesquisar"));
    EXPECT_EQ(search(u"80"_s), (QStringList{u"80010000"_s, u"80020000"_s}));
    EXPECT_EQ(search(u"8"_s, {}, u"41250"_s),
              (QStringList{u"83005000"_s, u"83005010"_s, u"83005020"_s, u"83015000"_s, u"83025000"_s, u"83090000"_s}));
    EXPECT_EQ(search({}, u"d'água"_s), QStringList{u"83015000"_s});
    EXPECT_EQ(child<QLineEdit>("edtLogradouro")->text(), u"D'ÁGUA"_s);
    EXPECT_EQ(search({}, u"joão_da"_s), QStringList{u"83025000"_s});
    // The "%" stands for any run of characters: 83005000 and 83025000 have "50" further on, while
    // 83090000 has none and drops out.
    EXPECT_EQ(search(u"8%50"_s, {}, u"4125"_s),
              (QStringList{u"83005000"_s, u"83005010"_s, u"83005020"_s, u"83015000"_s, u"83025000"_s}));
    // Full boxes.
    EXPECT_EQ(search(u"83005010"_s, QString(70, u'M').left(0), u"41250"_s), QStringList{u"83005010"_s});
    EXPECT_EQ(search({}, QString(70, u'M')), QStringList());
    // A single message for the whole test also proves that the searches which found rows stayed
    // silent.
    EXPECT_EQ(rec.texts(), QStringList{u"Nenhum registro encontrado"_s});
    EXPECT_EQ(rec.messages().at(0).kind, kvx::MessageKind::Message);
    EXPECT_FALSE(rec.unexpected());
    // The grid shows the lookup's columns.
    EXPECT_EQ(grid()->visibleColumns(), (QStringList{u"NU_CEP"_s, u"ID_TIPO_LOGR"_s, u"TE_DESCRICAO_CEP"_s,
                                                     u"ID_MUNI_PREV"_s, u"SG_UF"_s, u"NM_BAIRRO"_s}));
    EXPECT_EQ(grid()->columnByField(u"TE_DESCRICAO_CEP"_s)->caption(), u"Logradouro"_s);
}

TEST_F(CepView, CarryingNeedsARowAndHandsTheCodeOverThroughTheClipboard)
{
    kvx::MessageRecorder rec;
    EXPECT_FALSE(enabled("actTransporta"));
    // No fixture code begins with 99, so the query is open but empty, and both carrying and
    // printing must stay disabled.
    search(u"99"_s);
    EXPECT_EQ(rec.texts(), QStringList{u"Nenhum registro encontrado"_s});
    EXPECT_FALSE(enabled("actTransporta"));
    EXPECT_FALSE(enabled("actImprimir"));
    EXPECT_EQ(action("actTransporta")->toolTip(),
              u"Transporta o campo CEP.\r\nApós acionar este botão,\r\nclique no campo CEP\r\ncorrespondente."_s);

    // Only 01001000 starts this way; the other São Paulo code begins with 0131.
    search(u"0100"_s);
    ASSERT_TRUE(enabled("actTransporta"));
    // Old content is put there first, so the comparison shows that it was replaced and not merely
    // that something was present.
    QApplication::clipboard()->setText(u"texto antigo"_s);
    action("actTransporta")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"01001000"_s);
    EXPECT_EQ(closes, 1);
}

TEST_F(CepView, AFailingSearchKeepsTheShownRows)
{
    kvx::MessageRecorder rec;
    search(u"80"_s);
    ASSERT_EQ(shown().size(), 2);
    // The program's connection is gone: the new query cannot open.
    db::Session::unregisterDatabase(db);
    search(u"83"_s);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, kvx::MessageKind::Error);
    EXPECT_EQ(shown(), (QStringList{u"80010000"_s, u"80020000"_s}));
}

TEST_F(CepView, TheMunicipalityPickerFillsTheCodeAndDeleteClearsIt)
{
    QComboBox *picker = child<QComboBox>("cmbMunicipio");
    ASSERT_EQ(picker->count(), 3);
    // CURITIBA comes first because the list is ordered by name; it was the second one inserted.
    EXPECT_EQ(picker->itemText(0), u"CURITIBA"_s);
    // The model's first column holds the six-digit code, although the picker displays the name.
    EXPECT_EQ(picker->model()->index(0, 0).data().toString(), u"410690"_s);
    picker->setFocus();
    // Nothing is chosen at the start, so one step down lands on entry 0.
    QTest::keyClick(picker, Qt::Key_Down); // activates the next entry, as a user's choice does
    QApplication::processEvents();
    ASSERT_EQ(picker->currentIndex(), 0);
    // The box receives the first five digits of 410690, the form that TAB_CEP stores.
    EXPECT_EQ(child<QLineEdit>("edtMunicipio")->text(), u"41069"_s);
    EXPECT_TRUE(enabled("actPesquisar"));
    QTest::keyClick(picker, Qt::Key_Delete);
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_TRUE(child<QLineEdit>("edtMunicipio")->text().isEmpty());
    EXPECT_FALSE(enabled("actPesquisar"));
}

TEST_F(CepView, TheGridIsReadOnlyAndExpandsOnlyWhenGrouped)
{
    kvx::MessageRecorder rec;
    // Strict from the start, so a message raised by one of the editing keys does not go unnoticed.
    rec.setStrict();
    search({}, {}, u"41"_s);
    // Six codes of 41250 and two of 41069 share the prefix "41".
    ASSERT_EQ(shown().size(), 8);
    QAbstractItemView *rows = grid()->view();
    rows->setFocus();
    // Insert, Delete and Ctrl+Delete are the keys that could start an edit or remove a row; the
    // data set has to stay in Browse with all eight rows.
    QTest::keyClick(rows, Qt::Key_Insert);
    QTest::keyClick(rows, Qt::Key_Delete);
    QTest::keyClick(rows, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(result()->state(), db::DataSetState::Browse);
    EXPECT_EQ(shown().size(), 8);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
    EXPECT_TRUE(rec.messages().isEmpty());

    EXPECT_FALSE(enabled("actExpandir"));
    grid()->groupBy(u"ID_MUNI_PREV"_s);
    EXPECT_TRUE(enabled("actExpandir"));
    EXPECT_TRUE(enabled("actRetrair"));

    // Under two groups the code, indented, is still shown whole.
    grid()->groupBy(u"SG_UF"_s);
    grid()->fullExpand();
    QApplication::processEvents();
    const QAbstractItemModel *m = rows->model();
    // Two groupings make two levels of group rows, so the first code is the first child of the
    // first inner group.
    const QModelIndex folha = m->index(0, 0, m->index(0, 0, m->index(0, 0)));
    ASSERT_TRUE(folha.isValid());
    const QString codigo = folha.data().toString();
    ASSERT_EQ(codigo.size(), 8) << codigo.toStdString();
    // Eight pixels beyond the text's width are required, so the code fits without being cut
    // despite the indentation.
    EXPECT_GE(rows->visualRect(folha).width(), rows->fontMetrics().horizontalAdvance(codigo) + 8);
    grid()->clearGrouping();
    EXPECT_FALSE(enabled("actRetrair"));
}

TEST_F(CepView, PrintingAsksThroughThePrintDialog)
{
    search(u"80"_s);
    ASSERT_TRUE(enabled("actImprimir"));
    QString seen;
    QTimer timer;
    timer.setInterval(20);
    // Triggering the action blocks while the dialog is open, so a timer has to find and dismiss it
    // from inside the dialog's own event loop. The rejection is queued, letting this handler
    // return first.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            seen = QString::fromLatin1(d->metaObject()->className());
            QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    timer.start();
    // A way out after ten seconds: if some other modal window opens, it is rejected as well, and
    // the test fails on the class name instead of hanging.
    QTimer::singleShot(10000, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    action("actImprimir")->trigger();
    // Stays empty if no print dialog appeared, so the comparison covers that case too.
    EXPECT_EQ(seen, u"QPrintDialog"_s);
}

// The picture of the lookup that the README shows: written as lookup.png into the folder
// VIREO_SCREENSHOT_DIR names, when set.
TEST_F(CepView, PictureWithAResult)
{
    // The prefix matches the six codes from 83005000 to 83090000, which gives the picture several
    // rows, one of them without a street.
    search(u"830"_s);
    // Refreshed before the grab, so the buttons are drawn in the state that belongs to the result.
    child<vireo::ui::ActionList>("actlMain")->update();
    QApplication::processEvents();
    const QImage shot = page->grab().toImage();
    // The image is measured in device pixels, so this equals the page's size at a pixel ratio of
    // 1.
    ASSERT_EQ(shot.size(), QSize(1000, 600));
    const QString target = qEnvironmentVariable("VIREO_SCREENSHOT_DIR");
    // Without the variable the test still renders the page and checks its size, but writes no
    // file.
    if (!target.isEmpty()) {
        EXPECT_TRUE(shot.save(target + u"/lookup.png"_s, "PNG"));
    }
}
