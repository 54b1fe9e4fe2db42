#include "forms_fixture.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxCustomViewForm.h"

#include "vireo/db/Abort.h"
#include "vireo/ui/PageControl.h"

#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using namespace kvx;
using vireo::db::DataSetState;

namespace {

int rowsShown(const KvxDBViewForm &v) { return v.kvxDBGrid->view()->model()->rowCount(); }

} // namespace

TEST(KvxCustomViewForm, IsATitledPageFillingTheWindow)
{
    QWidget page;
    page.resize(500, 300);
    auto *view = new KvxCustomViewForm(nullptr, &page);
    page.show();
    QApplication::processEvents();
    EXPECT_FALSE(view->isWindow());
    EXPECT_EQ(view->geometry(), page.rect());
    EXPECT_EQ(view->PageControl->geometry(), view->rect());
    EXPECT_EQ(view->PageControl->count(), 1);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
    EXPECT_FALSE(view->PageControl->tabsVisible());
    EXPECT_EQ(view->tbsMain->objectName(), QStringLiteral("tbsMain"));
    ASSERT_EQ(view->findChild<QLabel *>(QStringLiteral("pnlTitle")), view->pnlTitle);
    EXPECT_EQ(view->pnlTitle->y(), 0);
    EXPECT_EQ(view->pnlTitle->width(), view->tbsMain->width());
    EXPECT_EQ(view->pnlTitle->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(view->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(view->pnlTitle->font().bold());
}

TEST_F(KvxFormsTest, TheViewHasTheNamedComponentsAndToolbars)
{
    openView();
    EXPECT_FALSE(view->isWindow());
    EXPECT_EQ(view->geometry(), page.rect());
    for (const char *name : {"kvxMasterQuery", "kvxMasterSQL", "kvxMasterSource", "tbsMain", "tbsGrid", "pnlTitle",
                             "pnlGridSearch", "kvxDBGrid", "SaveDialog", "tlbMain", "tlbGrid", "actlMain"})
        EXPECT_NE(view->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(view->kvxMasterSource->dataSet(), view->kvxMasterQuery);
    EXPECT_EQ(view->kvxDBGrid->dataSource(), view->kvxMasterSource);
    EXPECT_EQ(view->kvxMasterQuery->updateObject(), view->kvxMasterSQL);
    EXPECT_TRUE(view->kvxMasterQuery->cachedUpdates());
    EXPECT_EQ(view->PageControl->pageCaption(view->tbsMain), QStringLiteral("Cadastro"));
    EXPECT_EQ(view->PageControl->pageCaption(view->tbsGrid), QStringLiteral("Lista"));
    EXPECT_FALSE(view->PageControl->tabsVisible());
    // A descendant's control sits between the title and the toolbar.
    EXPECT_GT(view->edtNome->y(), view->pnlTitle->y());
    EXPECT_LT(view->edtNome->y(), view->tlbMain->y());
    EXPECT_EQ(view->tlbMain->geometry().bottom(), view->tbsMain->rect().bottom());

    const QString sep = QStringLiteral("-");
    EXPECT_EQ(KvxDBViewForm::toolbarItems(view->tlbMain),
              (QStringList{QStringLiteral("tbtExtra1"), QStringLiteral("tbtExtra2"), QStringLiteral("tbtSetQBE"),
                           QStringLiteral("tbtExecQBE"), QStringLiteral("tbtExtra3"), QStringLiteral("tbtExtra4"), sep,
                           QStringLiteral("tbtFirst"), QStringLiteral("tbtPrior"), QStringLiteral("tbtNext"),
                           QStringLiteral("tbtLast"), sep, QStringLiteral("tbtInsert"), QStringLiteral("tbtDelete"), sep,
                           QStringLiteral("tbtPost"), QStringLiteral("tbtCancel"), sep, QStringLiteral("tbtExtra5"),
                           QStringLiteral("tbtXLSExport"), QStringLiteral("tbtPreview"), QStringLiteral("tbtFormGrid"),
                           sep, QStringLiteral("tbtClose")}));
    EXPECT_EQ(KvxDBViewForm::toolbarItems(view->tlbGrid),
              (QStringList{QStringLiteral("tbtCustomColumn_TabLista"), sep, QStringLiteral("tbtExpandir_TabLista"),
                           QStringLiteral("tbtRetrair_TabLista"), QStringLiteral("tbtExtra1_TabLista"),
                           QStringLiteral("tbtExtra2_TabLista"), sep, QStringLiteral("tbtFirst_TabLista"),
                           QStringLiteral("tbtPrior_TabLista"), QStringLiteral("tbtNext_TabLista"),
                           QStringLiteral("tbtLast_TabLista"), sep, QStringLiteral("tbtInclui_TabLista"),
                           QStringLiteral("tbtExclui_TabLista"), sep, QStringLiteral("tbtPreview_TabLista"),
                           QStringLiteral("tbtHTMLExport_TabLista"), QStringLiteral("tbtXLSExport_TabLista"),
                           QStringLiteral("tbtFormGrid_TabLista"), QStringLiteral("tbtExtra3_TabLista"), sep,
                           QStringLiteral("tbtClose_TabLista")}));

    // Hidden: the placeholders that say so, the preview (its action is), the list's insert
    // and delete and the separator after them.
    for (const char *name : {"tbtExtra1", "tbtExtra2", "tbtPreview", "tbtExtra1_TabLista", "tbtExtra2_TabLista",
                             "tbtInclui_TabLista", "tbtExclui_TabLista", "sepGrid4", "tbtPreview_TabLista",
                             "tbtExtra3_TabLista"})
        EXPECT_TRUE(view->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
    for (const char *name : {"tbtExtra3", "tbtExtra4", "tbtExtra5", "tbtSetQBE", "tbtClose", "tbtCustomColumn_TabLista"})
        EXPECT_FALSE(view->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
    EXPECT_EQ(view->toolButton(QStringLiteral("tbtExtra4"))->toolTip(), QStringLiteral("Retrair"));
    EXPECT_EQ(view->toolButton(QStringLiteral("tbtExtra4"))->action(), nullptr);
    EXPECT_EQ(view->toolButton(QStringLiteral("tbtCustomColumn_TabLista"))->toolTip(), QStringLiteral("Seletor de Campos"));
    EXPECT_EQ(view->toolButton(QStringLiteral("tbtCustomColumn_TabLista"))->action(), view->actCustomColumn);

    // A placeholder filled by a descendant shows its action.
    QAction extra(QStringLiteral("Renovar"));
    extra.setToolTip(QStringLiteral("Renovar os Dados"));
    KvxActionButton *b = view->toolButton(QStringLiteral("tbtExtra1_TabLista"));
    b->setAction(&extra);
    b->show();
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->toolTip(), QStringLiteral("Renovar os Dados"));
    extra.setVisible(false);
    EXPECT_TRUE(b->isHidden());
    extra.setVisible(true);
    EXPECT_FALSE(b->isHidden());
}

TEST_F(KvxFormsTest, EveryActionHasItsCaptionAndHint)
{
    openView();
    struct Expected
    {
        const char *name;
        const char *caption;
        const char *hint;
    };
    const Expected actions[] = {
        {"actClose", "X", "Fechar"},
        {"actPreview", "Preview", "Visualização de impressão"},
        {"actFormGrid", "Formulário/Grid", "Alterna entre formulário/grid"},
        {"actMasterSetQBE", "", "Nova consulta"},
        {"actMasterExecQBE", "", "Executar consulta"},
        {"actMasterFirst", "", "Primeiro registro"},
        {"actMasterPrior", "", "Registro anterior"},
        {"actMasterNext", "", "Próximo registro"},
        {"actMasterLast", "", "Último registro"},
        {"actMasterInsert", "", "Novo registro"},
        {"actMasterDelete", "", "Apaga registro"},
        {"actMasterPost", "", "Salva registro"},
        {"actMasterCancel", "", "Cancela alterações"},
        {"actHTMLExport", "", ""},
        {"actXLSExport", "", ""},
        {"actExpandir", "", "Expandir"},
        {"actRetrair", "", "Retrair"},
        {"actCustomColumn", "", "Configurar colunas"},
    };
    for (const Expected &e : actions) {
        QAction *a = view->actlMain->action(QString::fromLatin1(e.name));
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(e.hint)) << e.name;
        EXPECT_FALSE(a->icon().isNull()) << e.name;
    }
    EXPECT_FALSE(view->actPreview->isEnabled());
    EXPECT_FALSE(view->actPreview->isVisible());
}

TEST_F(KvxFormsTest, ShowingOpensEmptyInQBEModeWithPortugueseGridTexts)
{
    addSampleWorks();
    openView();
    EXPECT_EQ(view->shows, 1);
    EXPECT_TRUE(view->kvxMasterQuery->isActive());
    EXPECT_TRUE(view->kvxMasterQuery->QBEMode());
    EXPECT_EQ(view->kvxMasterQuery->state(), DataSetState::Insert);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 1); // the blank example row
    EXPECT_EQ(view->kvxDBGrid->groupPanelText(),
              QStringLiteral("Arraste o cabeçalho de uma coluna para agrupar por esta coluna."));

    // Only the view's own showing counts, not its page coming back into view.
    page.hide();
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(view->shows, 1);
    view->hide();
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->shows, 2);
}

TEST_F(KvxFormsTest, TheViewsAccessLevelGoesToTheMasterQuery)
{
    const struct
    {
        int viewLevel;
        KvxQueryAccessLevel before;
        KvxQueryAccessLevel after;
    } cases[] = {
        {0, qtalFullAccess, qtalQueryOnly},
        {1, qtalQueryOnly, qtalFullAccess},
        {2, qtalQueryOnly, qtalQueryOnly},
        {2, qtalFullAccess, qtalFullAccess},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewLevel);
        view = new TWorksView(&page);
        view->kvxMasterQuery->SetKVXAccessLevel(c.before);
        view->SetAccessLevel(c.viewLevel);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(view->kvxMasterQuery->KVXAccessLevel(), c.after);
        delete view;
        page.hide();
    }
}

TEST_F(KvxFormsTest, ExecutingWithoutExamplesAsksOnlyWithTheWarningOption)
{
    addSampleWorks();
    openView();
    MessageRecorder rec;
    rec.setStrict();
    // Without the option every row comes, no question asked.
    trigger(view->actMasterExecQBE);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_FALSE(view->kvxMasterQuery->QBEMode());
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4);

    view->kvxMasterQuery->SetKVXOptions(view->kvxMasterQuery->KVXOptions() | qtoWarningOnGetAllTable);
    trigger(view->actMasterSetQBE);
    ASSERT_TRUE(view->kvxMasterQuery->QBEMode());
    rec.answerNext(mrNo);
    trigger(view->actMasterExecQBE);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_TRUE(rec.messages().at(0).text.startsWith(QStringLiteral("Todos os registros desta tabela serão recuperados.")));
    EXPECT_TRUE(view->kvxMasterQuery->QBEMode());
    rec.answerNext(mrYes);
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
}

TEST_F(KvxFormsTest, ExecutingTakesTheTextStillBeingTyped)
{
    addSampleWorks();
    openView();
    view->edtNome->setFocus();
    view->edtNome->activateWindow();
    QTest::keyClicks(view->edtNome, QStringLiteral("cre"));
    // The edit still holds the text; the action writes it into the example row first.
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 1);
    EXPECT_EQ(view->kvxMasterQuery->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Creche"));
}

TEST_F(KvxFormsTest, NavigationWaitsForTheQueryToRun)
{
    addSampleWorks();
    openView();
    const auto enabled = [this] {
        update();
        QStringList on;
        for (QAction *a : view->actlMain->actions())
            if (a->isEnabled())
                on << a->objectName();
        on.sort();
        return on;
    };
    // QBE mode: an example row to fill and run; nothing else to do with the rows.
    const QStringList always{QStringLiteral("actClose"), QStringLiteral("actCustomColumn"),
                             QStringLiteral("actHTMLExport"), QStringLiteral("actXLSExport")};
    QStringList qbe = always + QStringList{QStringLiteral("actMasterExecQBE"), QStringLiteral("actMasterInsert")};
    qbe.sort();
    EXPECT_EQ(enabled(), qbe);

    trigger(view->actMasterExecQBE);
    QStringList browsing = always + QStringList{QStringLiteral("actFormGrid"),     QStringLiteral("actMasterSetQBE"),
                                                QStringLiteral("actMasterNext"),   QStringLiteral("actMasterLast"),
                                                QStringLiteral("actMasterInsert"), QStringLiteral("actMasterDelete")};
    browsing.sort();
    EXPECT_EQ(enabled(), browsing);
    trigger(view->actMasterLast);
    EXPECT_EQ(view->kvxMasterQuery->currentRow(), 3);
    EXPECT_TRUE(view->actMasterFirst->isEnabled());
    EXPECT_FALSE(view->actMasterNext->isEnabled());
    trigger(view->actMasterPrior);
    EXPECT_EQ(view->kvxMasterQuery->currentRow(), 2);

    // Editing: only saving and cancelling (and the tools of the list).
    view->kvxMasterQuery->edit();
    QStringList editing = always + QStringList{QStringLiteral("actMasterPost"), QStringLiteral("actMasterCancel")};
    editing.sort();
    EXPECT_EQ(enabled(), editing);
    view->kvxMasterQuery->fieldByName(QStringLiteral("NM_OBRA"))->setAsString(QStringLiteral("Creche Municipal"));
    trigger(view->actMasterPost);
    EXPECT_EQ(count(QStringLiteral("WHERE NM_OBRA = 'Creche Municipal'")), 1);

    // Nova consulta: back to QBE, navigation and switching pages off until the next run.
    trigger(view->actMasterSetQBE);
    EXPECT_EQ(enabled(), qbe);
    view->kvxMasterQuery->fieldByName(QStringLiteral("ID_BAIRRO"))->setAsString(QStringLiteral("centro"));
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 2);
    EXPECT_TRUE(view->actFormGrid->isEnabled());
}

TEST_F(KvxFormsTest, DeleteAsksAndKeepsTheRowOnNo)
{
    addSampleWorks();
    openView();
    trigger(view->actMasterExecQBE);
    MessageRecorder rec;
    rec.setStrict();
    rec.answerNext(mrNo);
    trigger(view->actMasterDelete);
    ASSERT_EQ(rec.texts(), QStringList{QStringLiteral("Confirma exclusão do registro?")});
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4);

    rec.answerNext(mrYes);
    trigger(view->actMasterDelete);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count(QStringLiteral("WHERE NM_OBRA = 'Escola Municipal'")), 0);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
}

TEST_F(KvxFormsTest, GridKeysFollowTheAccessLevel)
{
    const auto key = [this](Qt::Key k) {
        update();
        QTest::keyClick(view->kvxDBGrid->view(), k);
        update();
    };
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        db.executeCommitted(QStringLiteral("DELETE FROM OBRA"));
        addSampleWorks();
        openView(level);
        view->FormGridClick();
        trigger(view->actMasterExecQBE);
        MessageRecorder rec;
        rec.setStrict();
        key(Qt::Key_End);
        EXPECT_EQ(view->kvxMasterQuery->currentRow(), 3);
        key(Qt::Key_Home);
        EXPECT_EQ(view->kvxMasterQuery->currentRow(), 0);
        if (level == 0) {
            // Inert: no question, no new row; and the record actions stay off.
            key(Qt::Key_Delete);
            key(Qt::Key_Insert);
            EXPECT_TRUE(rec.messages().isEmpty());
            EXPECT_EQ(view->kvxMasterQuery->state(), DataSetState::Browse);
            for (QAction *a : {view->actMasterInsert, view->actMasterDelete, view->actMasterPost, view->actMasterCancel})
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        } else {
            rec.answerNext(mrNo);
            key(Qt::Key_Delete);
            EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Confirma exclusão do registro?")});
            key(Qt::Key_Insert);
            EXPECT_EQ(view->kvxMasterQuery->state(), DataSetState::Insert);
            view->kvxMasterQuery->cancel();
        }
        EXPECT_EQ(count(), 4);
        EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
        delete view;
        page.hide();
    }
}

TEST_F(KvxFormsTest, FormGridSwitchesPagesAndTheListShowsTheRows)
{
    addSampleWorks();
    openView();
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
    trigger(view->actFormGrid);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsGrid);
    EXPECT_EQ(rowsShown(*view), 4);
    trigger(view->actFormGrid);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
}

TEST_F(KvxFormsTest, CloseGoesThroughTheHostsHandler)
{
    openView();
    int calls = 0;
    view->setOnClose([&](KvxViewForm *, TCloseAction &action) {
        ++calls;
        action = caNone; // the host frees the page itself
    });
    trigger(view->actClose);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(view); // the silent abort, swallowed by the action
    view->setOnClose({});
    trigger(view->actClose);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}
