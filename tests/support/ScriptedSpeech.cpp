/*
 * Stands in for the microphone and the recogniser beneath a SpeechRecognitionService, so a test
 * plays both ends of a dictation. The input, the recogniser and the ScriptedSpeech share one
 * State: the test sets the flags that the service's calls read, and startTask() files its callback
 * there for say() and breakOff() to invoke. Shared ownership keeps the State valid if the service
 * outlives the ScriptedSpeech.
 */
#include "support/ScriptedSpeech.h"

#include "services/dictation/SpeechAudioInput.h"
#include "services/dictation/SpeechRecognitionService.h"

#include <QCoreApplication>

struct ScriptedSpeech::State {
    std::optional<QString> microphoneFailure;
    bool recognizerAvailable = true;
    bool microphoneRunning = false;
    // One entry per startTask(), oldest first; a finished dictation keeps its entry, so the size
    // counts every start.
    QList<SpeechRecognizer::Callback> callbacks;
};

namespace {

struct ScriptedSpeechInput final : SpeechAudioInput {
    std::shared_ptr<ScriptedSpeech::State> state;
    explicit ScriptedSpeechInput(std::shared_ptr<ScriptedSpeech::State> s)
        : state(std::move(s))
    {
    }
    tl::expected<void, QString> start(PcmSink) override
    {
        // The reason is read, not used up: later starts fail too, and the running flag stays as it
        // was.
        if (state->microphoneFailure)
            return tl::unexpected(*state->microphoneFailure);
        state->microphoneRunning = true;
        return {};
    }
    void stop() override { state->microphoneRunning = false; }
    bool isRunning() const override { return state->microphoneRunning; }
};

struct ScriptedSpeechTask final : SpeechRecognizer::Task {
    // Results come from say(), not from the sound, and cancelling leaves the callback in the
    // State.
    void appendAudio(const QByteArray&) override {}
    void endAudio() override {}
    void cancel() override {}
};

struct ScriptedSpeechRecognizer final : SpeechRecognizer {
    std::shared_ptr<ScriptedSpeech::State> state;
    explicit ScriptedSpeechRecognizer(std::shared_ptr<ScriptedSpeech::State> s)
        : state(std::move(s))
    {
    }
    bool isAvailable() const override { return state->recognizerAvailable; }
    std::unique_ptr<Task> startTask(Callback callback) override
    {
        state->callbacks.append(std::move(callback));
        return std::make_unique<ScriptedSpeechTask>();
    }
};

} // namespace

ScriptedSpeech::ScriptedSpeech()
    : m_state(std::make_shared<State>())
{
}

ScriptedSpeech::~ScriptedSpeech() = default;

std::unique_ptr<SpeechRecognitionService> ScriptedSpeech::makeService()
{
    return std::make_unique<SpeechRecognitionService>(std::make_unique<ScriptedSpeechRecognizer>(m_state),
                                                      std::make_unique<ScriptedSpeechInput>(m_state));
}

void ScriptedSpeech::failMicrophone(const QString& reason)
{
    m_state->microphoneFailure = reason;
}

void ScriptedSpeech::setRecognizerAvailable(bool available)
{
    m_state->recognizerAvailable = available;
}

void ScriptedSpeech::say(const QString& text, bool isFinal)
{
    answer(SpeechRecognizer::Result{text, isFinal}, std::nullopt);
}

void ScriptedSpeech::breakOff(const QString& error)
{
    answer(std::nullopt, error);
}

int ScriptedSpeech::dictationsStarted() const
{
    return int(m_state->callbacks.size());
}

bool ScriptedSpeech::microphoneRunning() const
{
    return m_state->microphoneRunning;
}

void ScriptedSpeech::answer(std::optional<SpeechRecognizer::Result> result, std::optional<QString> error)
{
    // Before the first startTask() there is no callback to take the answer, so it is dropped.
    if (m_state->callbacks.isEmpty())
        return;
    m_state->callbacks.last()(std::move(result), std::move(error));
    // Runs what the callback queued on the main loop, so a test can check the outcome once say()
    // or breakOff() returns.
    QCoreApplication::processEvents();
}
