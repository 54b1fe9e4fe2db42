// The backup module's window in both modes, loaded from "Backup.bpl" as the host loads it,
// on Qt's offscreen platform, its messages answered by the recorder.
#include "BackupFixture.h"

#include "vireo/backup/CopiaBanco.h"
#include "vireo/domain/Paths.h"
#include "vireo/test/ModalDriver.h"

#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxError.h"
#include "kvx/KvxPackage.h"
#include "kvx/MessageRecorder.h"

#include "vireo/db/Abort.h"
#include "vireo/ui/ActionList.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using vireo::backup::test::BackupDatabase;

namespace {

// Owns the interface object made from the loaded package and the page its views open on. Tests
// open a view with abre, refresh its actions by hand, then trigger them. Messages come up inside
// trigger(), so the answers must be queued on a recorder beforehand.
class JanelaBackup : public BackupDatabase
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the tests use its database and its temporary folder,
        // dir.
        BackupDatabase::SetUp();
        // An unset and an empty VIREO_BINARY_DIR count the same and give the compiled-in folder.
        // Otherwise "/bin" is appended, so "/out" loads from "/out/bin". The load has to come
        // before the Create call, which asks for the class by name.
        kvx::KvxPackage::LoadPackage(u"Backup.bpl"_s, qEnvironmentVariable("VIREO_BINARY_DIR").isEmpty()
                                                          ? QString::fromUtf8(VIREO_MODULE_DIR_DEFAULT)
                                                          : qEnvironmentVariable("VIREO_BINARY_DIR") + u"/bin"_s);
        intf.reset(kvx::KvxClassRegistry::Create(u"TBkpRstIntf"_s));
        ASSERT_TRUE(intf);
        pagina = std::make_unique<QWidget>();
        pagina->resize(640, 300);
    }

    void TearDown() override
    {
        // The page goes before the interface that opened views on it.
        pagina.reset();
        intf.reset();
        // The restore test expects exactly one BKP_*.bks in this folder, so a copy left behind
        // would break the next run.
        QDir(vireo::domain::VireoLib::AppPath() + u"Backup"_s).removeRecursively();
        BackupDatabase::TearDown();
    }

    // Mode 1 is the copy window and 2 the restore window. The page is shown as well as the view
    // because isVisible() is true only when every ancestor is visible too, and the tests check
    // which file field shows.
    kvx::KvxViewForm *abre(int modo)
    {
        kvx::KvxViewForm *v = intf->OpenView(modo, pagina.get());
        pagina->show();
        v->show();
        QCoreApplication::processEvents();
        return v;
    }

    template <class T>
    static T *parte(QObject *v, const QString &nome)
    {
        // The search goes through all levels below v. A miss is recorded with EXPECT, since ASSERT
        // cannot be used in a function that returns a value, and the null pointer still goes back
        // to the caller.
        T *w = v->findChild<T *>(nome);
        EXPECT_TRUE(w) << nome.toStdString();
        return w;
    }

    // nome is the name of the surrounding field widget; the text lives in the line edit inside it.
    static QLineEdit *campo(QObject *v, const QString &nome) { return parte<QWidget>(v, nome)->findChild<QLineEdit *>(); }

    // Runs the action list's update at once, so a test can check enabled states and tool tips
    // right after changing a field, without waiting for the application to do it.
    static void atualiza(QObject *v) { parte<vireo::ui::ActionList>(v, u"actlBkpRst"_s)->update(); }

    // Chooses a file in the dialog of a file-name field, checking how the dialog is set up.
    static void escolhe(QObject *v, const QString &campoNome, const QString &arquivo, const QString &titulo,
                        QFileDialog::AcceptMode modo)
    {
        QString tituloVisto;
        QStringList filtros;
        QString sufixo;
        QFileDialog::AcceptMode modoVisto = QFileDialog::AcceptOpen;
        // The driver must exist before the click: the dialog is modal, so click() does not return
        // until the driver has dealt with it. What it sees is copied to locals and compared after
        // the dialog is gone. An ASSERT in here leaves only the lambda, not the test.
        vireo::test::ModalDriver driver([&](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            ASSERT_TRUE(d) << w->metaObject()->className() << " " << w->windowTitle().toStdString();
            tituloVisto = d->windowTitle();
            filtros = d->nameFilters();
            sufixo = d->defaultSuffix();
            modoVisto = d->acceptMode();
            // Typed, as a person would, so the dialog's own checks run.
            auto *nome = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
            ASSERT_TRUE(nome);
            nome->setText(arquivo);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        parte<QWidget>(v, campoNome)->findChild<QToolButton *>(u"btnProcura"_s)->click();
        EXPECT_FALSE(driver.timedOut());
        EXPECT_EQ(tituloVisto, titulo);
        EXPECT_EQ(filtros, QStringList{u"Arquivo de Backup (*.bks)"_s});
        EXPECT_EQ(sufixo, u"bks"_s);
        EXPECT_EQ(modoVisto, modo);
    }

    static void guardaFigura(QWidget *v, const QString &nome)
    {
        // The picture is taken on every run, so painting is exercised even when nothing is saved.
        // The file is written only when the variable is set, whatever its value.
        const QImage figura = v->grab().toImage();
        EXPECT_FALSE(figura.isNull());
        if (qEnvironmentVariableIsSet("VIREO_WRITE_DOC_PICTURES"))
            figura.save(QString::fromUtf8(VIREO_BACKUP_DOC_DIR) + u'/' + nome);
    }

    // Declared before pagina, so that destruction in reverse order also drops the page first.
    std::unique_ptr<kvx::KvxModuleInterface> intf;
    std::unique_ptr<QWidget> pagina;
};

} // namespace

TEST_F(JanelaBackup, CopyModeWritesTheArchiveChosenInTheSaveDialog)
{
    // Follows one window through its states: as opened, refreshed with an empty field, with a file
    // chosen, after a successful copy, and after a failed one.
    kvx::KvxViewForm *v = abre(1);
    EXPECT_EQ(v->property("Tag").toInt(), 1);
    auto *titulo = parte<QLabel>(v, u"pnlTitle"_s);
    EXPECT_EQ(titulo->text(), u"Cópia de Segurança"_s);
    EXPECT_EQ(titulo->palette().color(QPalette::Window), QColor(55, 89, 56));
    EXPECT_EQ(parte<QGroupBox>(v, u"grbArquivo"_s)->title(), u"Nome do arquivo para salvar sua Cópia de Segurança"_s);
    EXPECT_TRUE(parte<QWidget>(v, u"lfsArquivo"_s)->isVisible());
    EXPECT_FALSE(parte<QWidget>(v, u"lfoArquivo"_s)->isVisible());
    auto *confirma = parte<QAction>(v, u"actConfirma"_s);
    EXPECT_EQ(confirma->toolTip(), u"Executa Cópia de Segurança do BD."_s);
    EXPECT_EQ(parte<QAction>(v, u"actClose"_s)->toolTip(), u"Sair"_s);
    // The first refresh disables the action for the empty field and also swaps the long tool tip
    // for the short one, which is why the tool tip is checked on both sides of it.
    atualiza(v);
    EXPECT_FALSE(confirma->isEnabled());
    EXPECT_EQ(confirma->toolTip(), u"Executa Cópia"_s);

    const QString arquivo = dir.file(u"janela.bks"_s);
    escolhe(v, u"lfsArquivo"_s, arquivo, u"Salvar cópia como"_s, QFileDialog::AcceptSave);
    EXPECT_EQ(campo(v, u"lfsArquivo"_s)->text(), arquivo);
    atualiza(v);
    EXPECT_TRUE(confirma->isEnabled());

    kvx::MessageRecorder rec;
    rec.setStrict();
    rec.answerNext(kvx::mrOk);
    confirma->trigger();
    EXPECT_EQ(rec.texts(), QStringList{u"Cópia gerada."_s});
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    // After a success the window is back to its idle look: empty field, no progress text, bar at
    // zero.
    EXPECT_TRUE(campo(v, u"lfsArquivo"_s)->text().isEmpty());
    EXPECT_TRUE(parte<QLabel>(v, u"lblMsg"_s)->text().isEmpty());
    EXPECT_EQ(parte<QProgressBar>(v, u"ProgressBar"_s)->value(), 0);

    // A folder that does not exist: the failure and why.
    campo(v, u"lfsArquivo"_s)->setText(dir.file(u"nao/existe/x.bks"_s));
    // Drops the success message, so the count below covers the second attempt alone.
    rec.clear();
    rec.answerNext(kvx::mrOk);
    confirma->trigger();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].kind, kvx::MessageKind::Error);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(u"Falha na Cópia."_s)) << rec.summary().toStdString();
}

// A name typed instead of chosen in the save dialog gets what the dialog would give it.
TEST_F(JanelaBackup, ATypedNameGetsTheExtensionAndReplacesAFileOnlyWhenConfirmed)
{
    // One window serves all the cases, so each also shows that the one before left it usable.
    kvx::KvxViewForm *v = abre(1);
    auto *confirma = parte<QAction>(v, u"actConfirma"_s);
    const QString antigo = u"cópia anterior"_s;
    // The question names noite.bks even when only "noite" was typed: the extension is added before
    // the check for an existing file.
    const QString pergunta = u"O arquivo "_s + QDir::toNativeSeparators(dir.file(u"noite.bks"_s))
                             + u" já existe.\rDeseja substituí-lo?"_s;
    // In the third case "noite" is typed while noite.bks holds the old text. The question comes,
    // Yes is answered, the copy is reported, and the file no longer holds the old text. In the
    // second case No ends it after the question, with the old bytes kept.
    const struct
    {
        QString digitado;
        bool existe;          // noite.bks holds an older file first
        kvx::ModalResult resposta; // to the question, when it is asked
        bool gravou;          // noite.bks is a new copy afterwards
        QStringList mensagens;
    } casos[] = {
        {u"noite"_s, false, kvx::mrNone, true, {u"Cópia gerada."_s}},
        {u"noite.bks"_s, true, kvx::mrNo, false, {pergunta}},
        {u"noite"_s, true, kvx::mrYes, true, {pergunta, u"Cópia gerada."_s}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        // The case before leaves noite.bks behind, and a case with existe false must start without
        // it.
        QFile::remove(dir.file(u"noite.bks"_s));
        if (c.existe) {
            // The file object ends with this block, which flushes and closes it before the copy
            // runs.
            QFile f(dir.file(u"noite.bks"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(antigo.toUtf8());
        }
        campo(v, u"lfsArquivo"_s)->setText(dir.file(c.digitado));
        atualiza(v);
        kvx::MessageRecorder rec;
        rec.setStrict();
        // Answers are used in the order queued: first the reply to the question, if one is
        // expected, then the OK for the final message. mrNone marks a case with no question.
        if (c.resposta != kvx::mrNone)
            rec.answerNext(c.resposta);
        if (c.gravou)
            rec.answerNext(kvx::mrOk);
        confirma->trigger();
        EXPECT_EQ(rec.texts(), c.mensagens) << rec.summary().toStdString();
        EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
        // Nothing may be written under the bare name as typed.
        EXPECT_FALSE(QFileInfo::exists(dir.file(u"noite"_s)));
        QFile f(dir.file(u"noite.bks"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file must exist in every case. Contents that differ from the old text mean a new
        // copy was written, and that must match gravou.
        EXPECT_EQ(f.readAll() != antigo.toUtf8(), c.gravou);
    }

    // A folder typed as the name: refused, nothing written beside it.
    campo(v, u"lfsArquivo"_s)->setText(dir.path());
    kvx::MessageRecorder rec;
    rec.answerNext(kvx::mrOk);
    confirma->trigger();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].kind, kvx::MessageKind::Error);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(u"Falha na Cópia."_s));
    // This is the name that adding the extension to the folder's path would give.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + u".bks"_s));
}

TEST_F(JanelaBackup, RestoreModeAsksForTheAutomaticCopyAndReportsIt)
{
    // The copy is taken before work 99 is inserted, so the row exists in the database but not in
    // the file. Its absence afterwards shows that the restore replaced the data.
    const QString copia = dir.file(u"restaurar.bks"_s);
    ASSERT_TRUE(vireo::backup::CopiaBanco(db).copia(copia).sucesso);
    insere(db, u"OBRA"_s, {{u"ID_OBRA"_s, 99}, {u"NM_OBRA"_s, u"Depois da cópia"_s}});

    kvx::KvxViewForm *v = abre(2);
    auto *titulo = parte<QLabel>(v, u"pnlTitle"_s);
    EXPECT_EQ(titulo->text(), u"Restauração da Cópia de Segurança"_s);
    EXPECT_EQ(titulo->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(parte<QGroupBox>(v, u"grbArquivo"_s)->title(), u"Selecione o arquivo que contém a sua Cópia de Segurança"_s);
    EXPECT_FALSE(parte<QWidget>(v, u"lfsArquivo"_s)->isVisible());
    EXPECT_TRUE(parte<QWidget>(v, u"lfoArquivo"_s)->isVisible());
    auto *confirma = parte<QAction>(v, u"actConfirma"_s);
    EXPECT_EQ(confirma->toolTip(), u"Executa Restauração da Cópia de Segurança do BD."_s);

    // Enabled only for a file that exists.
    campo(v, u"lfoArquivo"_s)->setText(dir.file(u"nenhum.bks"_s));
    // A name alone is not enough here: the field is filled, yet the action stays disabled because
    // the file is missing.
    atualiza(v);
    EXPECT_FALSE(confirma->isEnabled());
    EXPECT_EQ(confirma->toolTip(), u"Executa Restauração"_s);
    escolhe(v, u"lfoArquivo"_s, copia, u"Selecione um arquivo de restauração"_s, QFileDialog::AcceptOpen);
    atualiza(v);
    EXPECT_TRUE(confirma->isEnabled());
    guardaFigura(v, u"restauracao.png"_s);

    kvx::MessageRecorder rec;
    rec.setStrict();
    // Three messages are expected in this order: the warning that offers the automatic copy, the
    // report of the restore, and the name of the copy that was made.
    rec.answerNext(kvx::mrYes); // the automatic copy
    rec.answerNext(kvx::mrOk);
    rec.answerNext(kvx::mrOk);
    confirma->trigger();
    // ASSERT, because the lines below index the messages up to 2.
    ASSERT_EQ(rec.messages().size(), 3) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages()[0].kind, kvx::MessageKind::Confirmation);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(u"ATENÇÃO.\r\rCertifique-se que nenhum usuário"_s));
    EXPECT_EQ(rec.messages()[1].text, u"Restauração completada."_s);
    // Native separators, because the same string is compared with the path shown in the message.
    const QString pasta = QDir::toNativeSeparators(vireo::domain::VireoLib::AppPath() + u"Backup"_s);
    // The test does not predict the copy's name: it finds the file by pattern and then expects
    // that name in the message.
    const QStringList copias = QDir(pasta).entryList({u"BKP_*.bks"_s}, QDir::Files);
    ASSERT_EQ(copias.size(), 1);
    EXPECT_EQ(rec.messages()[2].text, u"O Sistema criou o arquivo "_s + copias[0] + u", na pasta:\r"_s + pasta);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
    // Three works without number 99; a table left untouched would have one more.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 3);
    EXPECT_TRUE(campo(v, u"lfoArquivo"_s)->text().isEmpty());

    // A file that is not a copy: no automatic copy asked for, the failure shown.
    QFile alheio(dir.file(u"alheio.bks"_s));
    ASSERT_TRUE(alheio.open(QIODevice::WriteOnly));
    alheio.write("isto não é uma cópia");
    // Closing flushes the text, so the restore reads the whole file.
    alheio.close();
    campo(v, u"lfoArquivo"_s)->setText(alheio.fileName());
    rec.clear();
    // The question about the automatic copy comes even for a bad file. No is answered, so the
    // failure is the second message.
    rec.answerNext(kvx::mrNo);
    rec.answerNext(kvx::mrOk);
    confirma->trigger();
    ASSERT_EQ(rec.messages().size(), 2) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages()[1].kind, kvx::MessageKind::Error);
    EXPECT_TRUE(rec.messages()[1].text.startsWith(u"Falha na Restauração."_s));
    // The failed restore leaves the rows of the earlier one in place.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 3);
}

TEST_F(JanelaBackup, TheBusyWindowCannotBeClosed)
{
    kvx::KvxViewForm *v = abre(1);
    // Becomes null when the view is destroyed, so it can be tested after v may dangle.
    QPointer<kvx::KvxViewForm> vista = v;
    campo(v, u"lfsArquivo"_s)->setText(dir.file(u"ocupada.bks"_s));
    atualiza(v);
    // While the copy runs, the window pumps timers but takes no input; closing it is refused.
    bool tentou = false;
    bool recusou = false;
    // The three flags start at the values that fail the checks, so a timer that never fires cannot
    // pass.
    bool fecharHabilitado = true;
    // Queued before the copy starts, the timer fires when the copy pumps events inside trigger().
    // The lambda therefore runs in mid-copy, while the locals it captures by reference are still
    // alive.
    QTimer::singleShot(0, v, [&] {
        tentou = true;
        EXPECT_TRUE(parte<QLabel>(v, u"lblMsg"_s)->text().startsWith(u"Copiando tabela "_s));
        guardaFigura(v, u"copia.png"_s);
        fecharHabilitado = parte<QAction>(v, u"actClose"_s)->isEnabled();
        // The refusal arrives as an Abort exception. It is caught here because an exception must
        // not travel through Qt's event loop.
        try {
            v->CloseView();
        } catch (const vireo::db::Abort &) {
            recusou = true;
        }
    });
    kvx::MessageRecorder rec;
    parte<QAction>(v, u"actConfirma"_s)->trigger();
    EXPECT_TRUE(tentou);
    EXPECT_TRUE(recusou);
    EXPECT_FALSE(fecharHabilitado);
    // ASSERT, since v is used again below and must still be alive.
    ASSERT_TRUE(vista);
    EXPECT_EQ(rec.texts(), QStringList{u"Cópia gerada."_s}) << rec.summary().toStdString();
    // Idle again: it closes.
    v->CloseView();
    // The view is deleted later, not within CloseView. No event loop takes over here, so the
    // pending deletions are carried out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vista);
}

// The host frees the view's page itself and answers the close with caNone, which ends the
// view's close in the silent abort: the close button must take that, in both modes.
TEST_F(JanelaBackup, TheCloseButtonHandsTheViewToTheHost)
{
    for (int modo : {1, 2}) {
        kvx::KvxViewForm *v = abre(modo);
        int fechamentos = 0;
        // Stands in for the host: the handler counts the calls and changes the action through its
        // reference parameter.
        v->setOnClose([&](kvx::KvxViewForm *, kvx::TCloseAction &acao) {
            ++fechamentos;
            acao = kvx::caNone;
        });
        kvx::MessageRecorder rec;
        // An abort that escaped the button's handler would come out of trigger() and fail the
        // test.
        parte<QAction>(v, u"actClose"_s)->trigger();
        EXPECT_EQ(fechamentos, 1) << modo;
        EXPECT_TRUE(rec.texts().isEmpty()) << rec.summary().toStdString();
        // With caNone the view outlives its close, so the test deletes it before the next mode
        // opens on the same page.
        delete v;
    }
}

TEST_F(JanelaBackup, TheInterfaceOffersTwoViews)
{
    EXPECT_EQ(intf->viewSlotCount(), 2);
    // Modes count from 1, so 3 is the first number past the two views.
    EXPECT_THROW(intf->OpenView(3, pagina.get()), kvx::EKvxError);
}

TEST_F(JanelaBackup, TheRestoreQuestionsAreAskedAndNoChangesNothing)
{
    // The copy is taken before the department is changed, so the file keeps "Secretaria de
    // Urbanismo" while the database moves to "Secretaria de Finanças". That difference brings up
    // the second question.
    const QString copia = dir.file(u"outra.bks"_s);
    ASSERT_TRUE(vireo::backup::CopiaBanco(db).copia(copia).sucesso);
    // Now this database belongs to another department.
    db.executeCommitted(u"UPDATE PREFEITURA SET ID_DEPARTAMENTO = 'Secretaria de Finanças'"_s);

    kvx::KvxViewForm *v = abre(2);
    campo(v, u"lfoArquivo"_s)->setText(copia);
    atualiza(v);
    kvx::MessageRecorder rec;
    rec.setStrict();
    rec.answerNext(kvx::mrNo); // no automatic copy
    rec.answerNext(kvx::mrNo); // another city hall: no
    parte<QAction>(v, u"actConfirma"_s)->trigger();
    // Exactly two messages: after the second No there is neither a success nor a failure report.
    ASSERT_EQ(rec.messages().size(), 2) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages()[1].kind, kvx::MessageKind::Confirmation);
    // The department quoted is the one in the copy, not the current one, so the user sees whose
    // data would come in.
    EXPECT_EQ(rec.messages()[1].text,
              u"ATENÇÃO:\rEste backup contém dados de outra Prefeitura ou Departamento/Secretaria.\r\r"
              u"CNPJ: 12.345.678/0001-99\rDepart/Sec.: Secretaria de Urbanismo\r\r"
              u"Seus dados de configuração serão ALTERADOS.\rConfirma a restauração?"_s);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
    // Still the value set after the copy, so the refused restore did not touch the configuration.
    EXPECT_EQ(db.scalar(u"SELECT ID_DEPARTAMENTO FROM PREFEITURA"_s).toString(), u"Secretaria de Finanças"_s);
}
