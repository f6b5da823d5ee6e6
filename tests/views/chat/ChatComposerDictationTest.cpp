/*
 * Drives the composer's microphone button against a scripted recogniser and checks what dictation
 * leaves in the input, the task queue and the chat. The text rules are tested first as plain
 * functions; the other tests press the mic, feed results with speech.say and press again to stop.
 * While listening, each result is merged behind the text that was there at the start, which is
 * held as the base text. Stopping by a press also acts on the words, as a queued task or a
 * submitted prompt, while a recogniser that ends by itself leaves them as text.
 */
#include "ChatComposerFixture.h"

#include "services/dictation/SpeechRecognitionService.h"
#include "theme/StudioTheme.h"
#include "views/chat/ComposerDictation.h"
#include "views/chat/ComposerSymbolButton.h"

#include <gtest/gtest.h>

namespace {

class ChatComposerDictationTest : public ChatComposerTest {
protected:
    // The same click starts and stops dictation, so the tests must keep count of presses to know
    // which one they are making.
    void pressMic() { QTest::mouseClick(composer->micButton(), Qt::LeftButton); }
    bool listening() const { return composer->speech().isListening(); }
    // Reads the fixture's own queue, which its constructor hands to the engine, so a task added by
    // voice turns up here.
    QStringList taskTitles() const
    {
        QStringList titles;
        for (const UserTaskItem& item : tasks.items())
            titles.append(item.title);
        return titles;
    }
};

} // namespace

TEST(ComposerDictationRules, MergeAndJoin)
{
    // Both functions put one space between two non-empty parts and none beside an empty one. They
    // differ on blanks: "note" with two spaces merges to "note" and three spaces, the separator
    // plus the two, but joins to plain "note".
    const struct {
        QString base;
        QString text;
        QString merged;
        QString joined;
    } cases[] = {
        {QString(), QStringLiteral("hello"), QStringLiteral("hello"), QStringLiteral("hello")},
        {QStringLiteral("buy milk"), QString(), QStringLiteral("buy milk"), QStringLiteral("buy milk")},
        {QStringLiteral("buy milk"), QStringLiteral("and eggs"), QStringLiteral("buy milk and eggs"),
         QStringLiteral("buy milk and eggs")},
        {QString(), QString(), QString(), QString()},
        // Stopping trims both sides and leaves blanks out.
        {QStringLiteral("note"), QStringLiteral("  "), QStringLiteral("note   "), QStringLiteral("note")},
        {QString(), QStringLiteral(" later \n"), QStringLiteral(" later \n"), QStringLiteral("later")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toStdString() + "|" + c.text.toStdString());
        EXPECT_EQ(ComposerDictation::merged(c.base, c.text), c.merged);
        EXPECT_EQ(ComposerDictation::joined(c.base, c.text), c.joined);
    }
}

TEST_F(ChatComposerDictationTest, DictatedWordsFollowTheTypedOnesWithOneSpace)
{
    input().setFocus();
    // The typed text ends in a space on purpose: the base drops it and merging puts one back, so
    // "and" gives "buy milk and" and not a double space.
    QTest::keyClicks(&input(), QStringLiteral("buy milk "));
    pressMic();
    ASSERT_TRUE(listening());
    EXPECT_EQ(composer->dictation()->speechBaseText(), QStringLiteral("buy milk"));

    speech.say(QStringLiteral("and"));
    EXPECT_EQ(controller->input(), QStringLiteral("buy milk and"));
    // Each result replaces the one before, behind the typed words.
    speech.say(QStringLiteral("and eggs"));
    EXPECT_EQ(controller->input(), QStringLiteral("buy milk and eggs"));
    EXPECT_EQ(input().text(), QStringLiteral("buy milk and eggs"));

    pressMic();
    EXPECT_FALSE(listening());
    EXPECT_EQ(controller->input(), QStringLiteral("buy milk and eggs"));
    // A stop by press clears the base, so emptiness here marks a finished dictation. The words
    // name no command, so no message goes out either.
    EXPECT_TRUE(composer->dictation()->speechBaseText().isEmpty());
    EXPECT_TRUE(engine.live().messages().isEmpty());
}

TEST_F(ChatComposerDictationTest, TheMicShowsWhetherItListens)
{
    ComposerSymbolButton* mic = composer->micButton();
    EXPECT_EQ(mic->symbol(), QStringLiteral("mic"));
    EXPECT_EQ(mic->symbolColor(), StudioTheme::muted());
    EXPECT_EQ(mic->toolTip(), QStringLiteral("Dictate into chat (on-device speech)"));

    pressMic();
    EXPECT_EQ(mic->symbol(), QStringLiteral("mic.fill"));
    EXPECT_EQ(mic->symbolColor(), StudioTheme::systemRed());
    EXPECT_EQ(mic->groundColor(), StudioTheme::withOpacity(StudioTheme::systemRed(), 0.12));
    EXPECT_EQ(mic->toolTip(), QStringLiteral("Stop dictation"));

    pressMic();
    EXPECT_EQ(mic->symbol(), QStringLiteral("mic"));
}

TEST_F(ChatComposerDictationTest, AQueueCommandIsCarriedOutAndItsWordsStay)
{
    pressMic();
    speech.say(QStringLiteral("add task water the plants"));
    pressMic();

    // Comparing the whole list shows that exactly one task was queued, with the leading "add task"
    // taken off its title. The input keeps the full phrase.
    EXPECT_EQ(taskTitles(), QStringList{QStringLiteral("water the plants")});
    EXPECT_EQ(controller->input(), QStringLiteral("add task water the plants"));
}

TEST_F(ChatComposerDictationTest, ARunRequestPutsItsPromptInTheComposerAndSubmitsIt)
{
    pressMic();
    speech.say(QStringLiteral("write a haiku about rain and send"));
    pressMic();

    // The prompt went out (this engine has no models, so it answers with the error),
    // and the composer is empty again.
    ASSERT_FALSE(engine.live().messages().isEmpty());
    // Reading last() needs a non-empty list, which the assertion before it ensures.
    EXPECT_EQ(engine.live().messages().last().text, QStringLiteral("Error: restart the app"));
    EXPECT_TRUE(controller->input().isEmpty());
    // The phrase is handled as a prompt alone, so no task may appear beside the message.
    EXPECT_TRUE(taskTitles().isEmpty());
}

TEST_F(ChatComposerDictationTest, ARecogniserThatEndsByItselfParsesNothing)
{
    controller->setInput(QStringLiteral("note:"));
    pressMic();
    // The second argument makes the recogniser finish without a press. The words have the same
    // form as the command that queues a task elsewhere, so an empty queue shows that this way of
    // ending skips the parsing.
    speech.say(QStringLiteral("add task call mum"), true);

    EXPECT_FALSE(listening());
    EXPECT_EQ(composer->micButton()->symbol(), QStringLiteral("mic"));
    EXPECT_EQ(controller->input(), QStringLiteral("note: add task call mum"));
    // The base is still set here, unlike after a stop by press. The next start must therefore
    // replace it with the current input, or "tomorrow" would be put behind the old "note:" and the
    // dictated words would be lost.
    EXPECT_EQ(composer->dictation()->speechBaseText(), QStringLiteral("note:"));
    EXPECT_TRUE(taskTitles().isEmpty());
    EXPECT_TRUE(engine.live().messages().isEmpty());

    // The next press starts afresh behind the text as it now stands.
    pressMic();
    ASSERT_TRUE(listening());
    EXPECT_EQ(composer->dictation()->speechBaseText(), QStringLiteral("note: add task call mum"));
    speech.say(QStringLiteral("tomorrow"));
    EXPECT_EQ(controller->input(), QStringLiteral("note: add task call mum tomorrow"));
}

TEST_F(ChatComposerDictationTest, StoppingWithNothingSaidChangesNothing)
{
    // With no words and an empty input there is nothing to join, and the stop must not submit an
    // empty prompt or queue an untitled task.
    pressMic();
    pressMic();
    EXPECT_FALSE(listening());
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_TRUE(taskTitles().isEmpty());
}

TEST_F(ChatComposerDictationTest, AStartFailureReachesTheStatusLine)
{
    // The microphone fails in both cases. The second also lacks a recogniser, and its expected
    // status shows that the missing recogniser is reported ahead of the microphone error.
    const struct {
        const char* name;
        bool recognizer;
        QString status;
    } cases[] = {
        {"no microphone", true, QStringLiteral("Could not start microphone: no capture device")},
        {"no recogniser", false, QStringLiteral("Speech recognizer unavailable for this locale.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        speech.failMicrophone(QStringLiteral("no capture device"));
        speech.setRecognizerAvailable(c.recognizer);
        controller->setInput(QStringLiteral("keep me"));
        // Blanks the status line, so the text checked below has to come from this case's own
        // press.
        engine.runStatusLine().post(StatusSource::run, QString());

        pressMic();

        EXPECT_FALSE(listening());
        EXPECT_EQ(engine.live().statusLine(), c.status);
        // A failed start leaves no base behind and the typed text untouched, so the next press can
        // start normally.
        EXPECT_TRUE(composer->dictation()->speechBaseText().isEmpty());
        EXPECT_EQ(controller->input(), QStringLiteral("keep me"));
        EXPECT_EQ(composer->micButton()->symbol(), QStringLiteral("mic"));
    }
}
