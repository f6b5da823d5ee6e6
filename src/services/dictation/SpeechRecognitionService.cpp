/*
 * Runs one dictation at a time by joining an audio input to a recogniser task. Samples go from the
 * input's sink straight into the task; results come back on the recogniser's thread and are queued
 * to the main thread, where handleRecognition() publishes them. A stop, a final result, a
 * recognition error and a failed microphone start all end in teardownEngine(), which moves
 * m_generation on so that results still queued are ignored.
 */
#include "services/dictation/SpeechRecognitionService.h"

#include "services/dictation/ModuleSpeechAudioInput.h"
#include "services/dictation/PocketSphinxRecognizer.h"

#include <QLocale>
#include <QPointer>

SpeechRecognitionService::SpeechRecognitionService(QObject* parent)
    : SpeechRecognitionService(PocketSphinxRecognizer::forLanguages(QLocale::system().uiLanguages()),
                               std::make_unique<ModuleSpeechAudioInput>(), parent)
{
}

SpeechRecognitionService::SpeechRecognitionService(std::unique_ptr<SpeechRecognizer> recognizer,
                                                   std::unique_ptr<SpeechAudioInput> input, QObject* parent)
    : QObject(parent)
    , m_recognizer(std::move(recognizer))
    , m_input(std::move(input))
{
}

SpeechRecognitionService::~SpeechRecognitionService()
{
    // The task's cancel returns only when no callback of it runs any more.
    if (m_task)
        m_task->cancel();
    // m_task is declared after m_input and so is destroyed before it. The sink holds a bare
    // pointer to the task, so the input has to stop here, while the task still exists.
    if (m_input)
        m_input->stop();
}

bool SpeechRecognitionService::requestPermissions()
{
    setLastError(std::nullopt);
    return true;
}

bool SpeechRecognitionService::startListening(PartialHandler onPartial)
{
    // A second call keeps the running dictation and its handler; the new `onPartial` is not used.
    if (m_isListening)
        return true;
    setLastError(std::nullopt);
    if (!requestPermissions())
        return false;
    if (!m_recognizer || !m_recognizer->isAvailable()) {
        setLastError(recognizerUnavailableText);
        return false;
    }
    stopListening();

    // In a new service the stopListening() above moves the generation from 0 to 1 and this
    // dictation gets 2. Ending it makes 3, so a queued result that carries 2 is dropped.
    const quint64 generation = ++m_generation;
    const QPointer<SpeechRecognitionService> self(this);
    m_task = m_recognizer->startTask([self, generation, onPartial](std::optional<SpeechRecognizer::Result> result,
                                                                   std::optional<QString> error) {
        // From the recogniser's thread onto the main thread; dropped with the service.
        QObject* context = self.data();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context,
            [self, generation, result = std::move(result), error = std::move(error), onPartial] {
                if (self)
                    self->handleRecognition(generation, result, error, onPartial);
            },
            Qt::QueuedConnection);
    });
    // The input stops before the task goes (teardownEngine), so the sink never outlives it.
    SpeechRecognizer::Task* task = m_task.get();
    const tl::expected<void, QString> started = m_input
        ? m_input->start([task](const QByteArray& pcm) { task->appendAudio(pcm); })
        : tl::expected<void, QString>(tl::unexpect, QStringLiteral("No audio input device is available."));
    if (!started) {
        setLastError(microphoneFailedPrefix + started.error());
        // Also cancels the task, which was started before the microphone. No isListeningChanged
        // follows, as listening was never set.
        teardownEngine();
        return false;
    }
    setListening(true);
    return true;
}

QString SpeechRecognitionService::stopListening()
{
    const QString transcript = m_partialTranscript;
    if (m_task)
        m_task->endAudio();
    // The final result that endAudio() asks for is not waited for: the task is cancelled here and
    // its queued results are outdated.
    teardownEngine();
    return transcript;
}

void SpeechRecognitionService::handleRecognition(quint64 generation,
                                                 const std::optional<SpeechRecognizer::Result>& result,
                                                 const std::optional<QString>& error, const PartialHandler& onPartial)
{
    if (generation != m_generation)
        return;
    if (result) {
        // The signal is raised only for a changed text, while `onPartial` gets every result,
        // repeated ones too.
        if (m_partialTranscript != result->text) {
            m_partialTranscript = result->text;
            Q_EMIT partialTranscriptChanged(m_partialTranscript);
        }
        // The handler may delete the service; the guarded pointer is then null and no member may
        // be touched.
        const QPointer<SpeechRecognitionService> self(this);
        if (onPartial)
            onPartial(result->text);
        if (!self)
            return;
    }
    // A recognition error is not shown: dictation simply ends, keeping its transcript.
    if (error || (result && result->isFinal))
        teardownEngine();
}

void SpeechRecognitionService::teardownEngine()
{
    if (m_input)
        m_input->stop();
    if (m_task)
        m_task->cancel();
    m_task.reset();
    // Nothing still queued from this dictation may touch the next one.
    ++m_generation;
    // Last, because the signal runs its direct slots at once: one that starts a new dictation
    // finds the old task gone and the generation already moved on.
    setListening(false);
}

void SpeechRecognitionService::setListening(bool listening)
{
    if (m_isListening == listening)
        return;
    m_isListening = listening;
    Q_EMIT isListeningChanged(listening);
}

void SpeechRecognitionService::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}
