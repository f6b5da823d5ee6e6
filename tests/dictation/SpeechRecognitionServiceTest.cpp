#include "services/dictation/SpeechAudioInput.h"
#include "services/dictation/SpeechRecognitionService.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The microphone: it either starts or fails with a reason, and hands on what a test feeds.
struct FakeAudioInput final : SpeechAudioInput {
    std::optional<QString> failure;
    PcmSink sink;
    int starts = 0;
    bool running = false;

    tl::expected<void, QString> start(PcmSink s) override
    {
        ++starts;
        if (failure)
            return tl::unexpected(*failure);
        sink = std::move(s);
        running = true;
        return {};
    }
    void stop() override
    {
        running = false;
        sink = nullptr;
    }
    bool isRunning() const override { return running; }
};

struct FakeTask;
// Every task the service started, with what it was given; a test answers as the
// recogniser would, from its "own thread" (here: directly, before the main loop runs).
struct RecognizerLog {
    QList<FakeTask*> tasks;
    QList<SpeechRecognizer::Callback> callbacks;
    QList<QByteArray> audio;
    int ended = 0;
    int cancelled = 0;
};

struct FakeTask final : SpeechRecognizer::Task {
    RecognizerLog& log;
    explicit FakeTask(RecognizerLog& l)
        : log(l)
    {
    }
    void appendAudio(const QByteArray& pcm) override { log.audio.append(pcm); }
    void endAudio() override { ++log.ended; }
    void cancel() override { ++log.cancelled; }
};

struct FakeRecognizer final : SpeechRecognizer {
    RecognizerLog& log;
    bool available = true;
    explicit FakeRecognizer(RecognizerLog& l)
        : log(l)
    {
    }
    bool isAvailable() const override { return available; }
    std::unique_ptr<Task> startTask(Callback callback) override
    {
        log.callbacks.append(std::move(callback));
        auto task = std::make_unique<FakeTask>(log);
        log.tasks.append(task.get());
        return task;
    }
};

class SpeechRecognitionServiceTest : public ::testing::Test {
protected:
    SpeechRecognitionServiceTest()
    {
        auto recognizer = std::make_unique<FakeRecognizer>(log);
        recognizerPtr = recognizer.get();
        auto audio = std::make_unique<FakeAudioInput>();
        input = audio.get();
        service = std::make_unique<SpeechRecognitionService>(std::move(recognizer), std::move(audio));
    }

    bool start()
    {
        return service->startListening([this](const QString& text) { partials << text; });
    }
    // The recogniser answers for task `index`; the answer reaches the service through
    // the main loop.
    void answer(int index, std::optional<QString> text, bool isFinal = false, std::optional<QString> error = {})
    {
        std::optional<SpeechRecognizer::Result> result;
        if (text)
            result = SpeechRecognizer::Result{*text, isFinal};
        log.callbacks[index](result, error);
    }
    static void deliver() { QCoreApplication::processEvents(); }

    RecognizerLog log;
    FakeRecognizer* recognizerPtr = nullptr;
    FakeAudioInput* input = nullptr;
    std::unique_ptr<SpeechRecognitionService> service;
    QStringList partials;
};

} // namespace

TEST_F(SpeechRecognitionServiceTest, ListensUntilStoppedAndHandsBackTheLatestTranscript)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(service->isListening());
    EXPECT_EQ(service->lastError(), std::nullopt);

    // Audio goes from the microphone into the running task.
    input->sink("pcm");
    EXPECT_EQ(log.audio, QList<QByteArray>{"pcm"});

    // A second start changes nothing.
    EXPECT_TRUE(start());
    EXPECT_EQ(input->starts, 1);
    EXPECT_EQ(log.tasks.size(), 1);

    answer(0, "hello");
    answer(0, "hello world");
    deliver();
    EXPECT_EQ(service->partialTranscript(), "hello world");
    EXPECT_EQ(partials, (QStringList{"hello", "hello world"}));

    EXPECT_EQ(service->stopListening(), "hello world");
    EXPECT_FALSE(service->isListening());
    EXPECT_FALSE(input->running);
    EXPECT_EQ(log.ended, 1);
    EXPECT_GE(log.cancelled, 1);

    // Stopping when nothing runs is harmless.
    EXPECT_EQ(service->stopListening(), "hello world");
}

TEST_F(SpeechRecognitionServiceTest, EndsByItselfOnAFinalResultOrAnError)
{
    const struct {
        const char* name;
        std::optional<QString> text;
        bool isFinal;
        std::optional<QString> error;
        QString transcript;
    } cases[] = {
        {"final result", QString("done talking"), true, std::nullopt, "done talking"},
        {"error", std::nullopt, false, QString("audio lost"), "done talking"},
        {"result and error", QString("last words"), false, QString("cancelled"), "last words"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        answer(index++, c.text, c.isFinal, c.error);
        deliver();
        EXPECT_FALSE(service->isListening());
        EXPECT_FALSE(input->running);
        EXPECT_EQ(service->partialTranscript(), c.transcript);
        // A recognition error is never shown.
        EXPECT_EQ(service->lastError(), std::nullopt);
    }
}

TEST_F(SpeechRecognitionServiceTest, ANewDictationStartsFromTheLastTranscriptAndIgnoresTheOldOne)
{
    ASSERT_TRUE(start());
    answer(0, "first");
    deliver();
    service->stopListening();

    ASSERT_TRUE(start());
    // Stopped before its first result: the previous transcript.
    EXPECT_EQ(service->stopListening(), "first");

    // The old task's last callbacks, already on their way, reach a newer dictation.
    ASSERT_TRUE(start());
    answer(0, "stale", true);
    answer(1, "stale too", false, QString("cancelled"));
    deliver();
    EXPECT_TRUE(service->isListening());
    EXPECT_EQ(service->partialTranscript(), "first");

    answer(2, "second");
    deliver();
    EXPECT_EQ(service->partialTranscript(), "second");
    EXPECT_TRUE(service->isListening());
}

TEST_F(SpeechRecognitionServiceTest, StartFailuresSayWhy)
{
    input->failure = QString("No audio input device is available.");
    EXPECT_FALSE(start());
    EXPECT_EQ(service->lastError(), "Could not start microphone: No audio input device is available.");
    EXPECT_FALSE(service->isListening());
    EXPECT_EQ(log.cancelled, 1); // the task started for it is gone again

    recognizerPtr->available = false;
    EXPECT_FALSE(start());
    EXPECT_EQ(service->lastError(), "Speech recognizer unavailable for this locale.");

    recognizerPtr->available = true;
    input->failure.reset();
    EXPECT_TRUE(start());
    EXPECT_EQ(service->lastError(), std::nullopt);

    SpeechRecognitionService none(nullptr, std::make_unique<FakeAudioInput>());
    EXPECT_FALSE(none.startListening({}));
    EXPECT_EQ(none.lastError(), "Speech recognizer unavailable for this locale.");
    EXPECT_TRUE(none.requestPermissions());
}
