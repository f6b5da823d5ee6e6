/*
 * Feeds recognised speech into the composer and acts on it when listening stops. start() keeps the
 * text already there as the base, showTranscript() rewrites the composer from that base plus the
 * latest transcript, and stop() joins the base with the final text and has it parsed. stop()
 * empties the base once the joined text is made.
 */
#include "views/chat/ComposerDictation.h"

#include "platform/Text.h"
#include "services/dictation/SpeechRecognitionService.h"
#include "services/jobs/TaskQueueIntent.h"
#include "services/jobs/TaskQueueIntentParser.h"
#include "views/chat/ChatEngineGateway.h"
#include "views/chat/ChatPanelController.h"

ComposerDictation::ComposerDictation(SpeechRecognitionService& speech, ChatPanelController& controller,
                                     std::function<void(const QString&)> setStatusLine, QObject* parent)
    : QObject(parent)
    , m_speech(speech)
    , m_controller(controller)
    , m_setStatusLine(std::move(setStatusLine))
{
    connect(&m_speech, &SpeechRecognitionService::partialTranscriptChanged, this,
            &ComposerDictation::showTranscript);
}

QString ComposerDictation::merged(const QString& base, const QString& transcript)
{
    if (base.isEmpty())
        return transcript;
    if (transcript.isEmpty())
        return base;
    return base + QLatin1Char(' ') + transcript;
}

QString ComposerDictation::joined(const QString& base, const QString& final)
{
    QStringList parts;
    for (const QString& part : {Text::trimmed(base), Text::trimmed(final)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

void ComposerDictation::toggleSpeechInput()
{
    if (m_speech.isListening())
        stop();
    else
        start();
}

void ComposerDictation::start()
{
    // Taken before listening starts, since a transcript replaces the composer's text and the base
    // could no longer be read from it.
    m_speechBaseText = Text::trimmed(m_controller.input());
    // The text arrives through the published transcript, not through the callback.
    if (m_speech.startListening([](const QString&) {}))
        return;
    if (const std::optional<QString> error = m_speech.lastError(); error && !error->isEmpty()) {
        if (m_setStatusLine)
            m_setStatusLine(*error);
        m_speechBaseText.clear();
    }
}

void ComposerDictation::stop()
{
    const QString final = m_speech.stopListening();
    const QString text = joined(m_speechBaseText, final);
    m_speechBaseText.clear();
    if (text.isEmpty())
        return;

    // The base is part of what is parsed, so text typed before dictation can take part in a
    // command.
    const TaskQueueIntent intent = TaskQueueIntentParser::parse(text);
    // A to-do command that was carried out leaves the dictated words where they are.
    if (m_controller.engine().handleTaskQueueVoiceIntent(intent))
        return;
    // intent.text goes in rather than `text`, and before submit(), which is handed no text of its
    // own.
    if (intent.kind == TaskQueueIntent::Kind::submit) {
        m_controller.setInput(intent.text);
        m_controller.submit();
        return;
    }
    m_controller.setInput(text);
}

void ComposerDictation::showTranscript(const QString& transcript)
{
    // After stop() the base is empty, so a late transcript would replace whatever the composer
    // then holds.
    if (!m_speech.isListening())
        return;
    m_controller.setInput(merged(m_speechBaseText, transcript));
}
