/*
 * Checks how the Show functions behave when a MessageRecorder answers in place of the user, and
 * how ShowError trims server text. A test queues answers, calls the code, then reads back the
 * kind, text and result of what was shown. Recorders nest: the newest one is current, and when it
 * ends the one before it takes over again. With no recorder alive, messages go to a list of strays
 * that is shared between tests and must be cleared by hand.
 */
#include "kvx/MessageRecorder.h"
#include "kvx/Messages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kvx;

TEST(MessageRecorder, AnswersInOrderAndRecordsWhatWasShown)
{
    MessageRecorder rec;
    rec.answerNext(mrNo);
    rec.answerNext(mrCancel);
    EXPECT_EQ(ShowConfirmation(u"Apagar registro?"_s), mrNo);
    EXPECT_EQ(ShowQuestion(u"Salvar?"_s), mrCancel);
    // Both queued answers are used up by now, so the default button of ShowMessage answers.
    EXPECT_EQ(ShowMessage(u"Pronto."_s), mrOk);
    ASSERT_EQ(rec.messages().size(), 3);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(rec.messages().at(0).text, u"Apagar registro?"_s);
    EXPECT_EQ(rec.messages().at(0).result, mrNo);
    EXPECT_EQ(rec.messages().at(1).kind, MessageKind::Question);
    EXPECT_EQ(rec.messages().at(2).kind, MessageKind::Message);
    EXPECT_EQ(rec.texts(), (QStringList{u"Apagar registro?"_s, u"Salvar?"_s, u"Pronto."_s}));
    EXPECT_FALSE(rec.unexpected());
    EXPECT_EQ(rec.pendingAnswers(), 0);
}

TEST(MessageRecorder, WithoutAnAnswerTheDefaultButtonAnswers)
{
    struct Case
    {
        int (*show)(const QString &);
        MessageKind kind;
        int result;
    } cases[] = {
        {ShowError, MessageKind::Error, mrOk},
        {ShowMessage, MessageKind::Message, mrOk},
        {ShowWarning, MessageKind::Warning, mrOk},
        {ShowQuestion, MessageKind::Question, mrYes},
        {ShowConfirmation, MessageKind::Confirmation, mrYes},
        {ShowErrorConfirmation, MessageKind::ErrorConfirmation, mrYes},
    };
    for (const Case &c : cases) {
        // A new recorder for each case keeps the message count at 1 and leaves no answer over from
        // the case before.
        MessageRecorder rec;
        EXPECT_EQ(c.show(u"texto"_s), c.result) << messageKindName(c.kind).toStdString();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().at(0).kind, c.kind);
        EXPECT_FALSE(rec.unexpected());
    }
}

TEST(MessageRecorder, StrictModeMarksAMessageNobodyExpected)
{
    MessageRecorder rec;
    rec.setStrict();
    // One answer for two messages: the queued one marks the first message as expected, and the
    // second finds the queue empty. It still gets its default answer, so the tested code runs on
    // and the mark is checked afterwards.
    rec.answerNext(mrYes);
    EXPECT_EQ(ShowConfirmation(u"Confirma?"_s), mrYes);
    EXPECT_FALSE(rec.unexpected());
    EXPECT_EQ(ShowErrorConfirmation(u"Continuar mesmo assim?"_s), mrYes);
    EXPECT_TRUE(rec.unexpected());
    EXPECT_FALSE(rec.messages().at(0).unexpected);
    EXPECT_TRUE(rec.messages().at(1).unexpected);
    // The 6 is the numeric value of mrYes.
    EXPECT_TRUE(rec.summary().contains(u"UNEXPECTED ShowErrorConfirmation -> 6: Continuar mesmo assim?"_s))
        << rec.summary().toStdString();
}

TEST(MessageRecorder, AnAnswerTheWindowCannotGiveIsUnexpected)
{
    // The test expected a confirmation where the code shows an error.
    MessageRecorder rec;
    // ShowError offers only OK, so a queued mrNo cannot be its result. The call returns mrOk and
    // the mismatch is marked even without strict mode.
    rec.answerNext(mrNo);
    EXPECT_EQ(ShowError(u"Falhou."_s), mrOk);
    EXPECT_TRUE(rec.unexpected());
}

TEST(MessageRecorder, UnusedAnswersArePending)
{
    MessageRecorder rec;
    rec.answerNext(mrYes);
    rec.answerNext(mrNo);
    ShowConfirmation(u"Primeira"_s);
    EXPECT_EQ(rec.pendingAnswers(), 1);
    EXPECT_TRUE(rec.summary().contains(u"1 queued answer(s) not used"_s));
    // Drops the unused answer as well as the recorded messages.
    rec.clear();
    EXPECT_EQ(rec.pendingAnswers(), 0);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(MessageRecorder, TheYoungestRecorderAnswers)
{
    MessageRecorder outer;
    outer.answerNext(mrNo);
    {
        // The inner recorder has its own queue: the outer mrNo must stay unused until this block
        // ends, and the inner message must not appear in the outer list.
        MessageRecorder inner;
        EXPECT_EQ(MessageRecorder::current(), &inner);
        inner.answerNext(mrCancel);
        EXPECT_EQ(ShowQuestion(u"Interna"_s), mrCancel);
        EXPECT_EQ(inner.messages().size(), 1);
    }
    EXPECT_EQ(MessageRecorder::current(), &outer);
    EXPECT_EQ(ShowQuestion(u"Externa"_s), mrNo);
    EXPECT_EQ(outer.texts(), QStringList{u"Externa"_s});
}

TEST(MessageRecorder, WithoutRecorderUnderTestsNoWindowWaits)
{
    ASSERT_EQ(MessageRecorder::current(), nullptr);
    // Strays left by an earlier test would spoil the count of 1 below. The clearing at the end
    // does the same for later tests.
    MessageRecorder::clearStrayMessages();
    EXPECT_EQ(ShowConfirmation(u"Ninguém responde"_s), mrYes);
    const QList<RecordedMessage> strays = MessageRecorder::strayMessages();
    ASSERT_EQ(strays.size(), 1);
    EXPECT_EQ(strays.at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(strays.at(0).text, u"Ninguém responde"_s);
    EXPECT_TRUE(strays.at(0).unexpected);
    MessageRecorder::clearStrayMessages();
}

TEST(ShowError, KeepsOnlyTheApplicationTextOfAServerRaisedError)
{
    // Text is cut to what follows an ORA-2000x code, up to the line end. Anything before the code
    // is dropped too, as in "Erro no servidor: ", and the code may be on a later line. ORA-01400
    // is Oracle's own error and stays whole, as does a text with no ORA code.
    struct Case
    {
        QString text;
        QString shown;
    } cases[] = {
        {u"ORA-20001: Obra já cadastrada\nORA-06512: at line 12"_s, u"Obra já cadastrada"_s},
        {u"Erro no servidor: ORA-20003: Valor inválido\nORA-06512: at \"VIREO.TRG\", line 3"_s, u"Valor inválido"_s},
        {u"ORA-20002: Sem a linha final"_s, u"Sem a linha final"_s},
        {u"ORA-06512: at line 1\nORA-20004: Ordem trocada"_s, u"Ordem trocada"_s},
        {u"ORA-01400: cannot insert NULL"_s, u"ORA-01400: cannot insert NULL"_s},
        {u"Falha comum.\rSegunda linha"_s, u"Falha comum.\rSegunda linha"_s},
    };
    for (const Case &c : cases) {
        MessageRecorder rec;
        ShowError(c.text);
        EXPECT_EQ(rec.texts(), QStringList{c.shown}) << c.text.toStdString();
    }
    // The recorders of the loop are gone, so this one sees just the next two calls, which must
    // leave the ORA text untouched.
    MessageRecorder rec;
    ShowWarning(u"ORA-20001: Aviso\nORA-06512: x"_s);
    ShowErrorConfirmation(u"ORA-20001: Pergunta\nORA-06512: x"_s);
    EXPECT_EQ(rec.texts(), (QStringList{u"ORA-20001: Aviso\nORA-06512: x"_s, u"ORA-20001: Pergunta\nORA-06512: x"_s}));
}
