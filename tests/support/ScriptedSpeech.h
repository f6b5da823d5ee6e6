#pragma once

#include "services/dictation/SpeechRecognizer.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class SpeechRecognitionService;

// Dictation without a microphone or a speech model: a SpeechRecognitionService over a
// scripted recogniser and audio input. A test makes the service, hands it to the view,
// and speaks through say() as the recogniser would, from its own side; the answer reaches
// the service through the main loop, which say() runs.
class ScriptedSpeech {
public:
    ScriptedSpeech();
    ~ScriptedSpeech();

    // The service over the script; call once.
    std::unique_ptr<SpeechRecognitionService> makeService();

    // The next starts fail: the microphone with `reason`, or no recogniser at all.
    void failMicrophone(const QString& reason);
    void setRecognizerAvailable(bool available);

    // The latest dictation hears `text`; a final result ends it.
    void say(const QString& text, bool isFinal = false);
    // The latest dictation ends with a recognition error.
    void breakOff(const QString& error);

    int dictationsStarted() const;
    bool microphoneRunning() const;

    struct State;

private:
    void answer(std::optional<SpeechRecognizer::Result> result, std::optional<QString> error);

    std::shared_ptr<State> m_state;
};
