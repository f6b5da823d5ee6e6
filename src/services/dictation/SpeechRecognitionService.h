#pragma once

#include "services/dictation/SpeechRecognizer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SpeechAudioInput;

// Dictation for the chat composer: microphone audio into a speech recogniser, the
// running transcript published as it changes. The composer keeps one instance; its
// microphone button starts and stops it. Main thread.
//
// Linux asks no permission for speech recognition or the microphone, so both count as
// granted. Every start gets a new generation: callbacks of an earlier dictation, which
// may still be queued (a cancelled task's last words), are dropped.
class SpeechRecognitionService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString partialTranscript READ partialTranscript NOTIFY partialTranscriptChanged)

public:
    static inline const QString recognizerUnavailableText =
        QStringLiteral("Speech recognizer unavailable for this locale.");
    static inline const QString microphoneFailedPrefix = QStringLiteral("Could not start microphone: ");

    using PartialHandler = std::function<void(const QString& transcript)>;

    // Pocketsphinx for the user's first preferred language and the default microphone.
    explicit SpeechRecognitionService(QObject* parent = nullptr);
    // `recognizer` may be null: no recogniser for the language.
    SpeechRecognitionService(std::unique_ptr<SpeechRecognizer> recognizer, std::unique_ptr<SpeechAudioInput> input,
                             QObject* parent = nullptr);
    ~SpeechRecognitionService() override;

    // True when dictation runs (also when it already ran); false with lastError() set
    // when it could not start. `onPartial` gets every transcript on the main thread.
    bool startListening(PartialHandler onPartial);
    // Ends the dictation; the transcript of the latest result received before the call.
    QString stopListening();
    // Clears lastError(); true when dictation may use speech and the microphone.
    bool requestPermissions();

    bool isListening() const { return m_isListening; }
    QString partialTranscript() const { return m_partialTranscript; }
    std::optional<QString> lastError() const { return m_lastError; }

Q_SIGNALS:
    void isListeningChanged(bool listening);
    void partialTranscriptChanged(const QString& transcript);
    void lastErrorChanged();

private:
    void handleRecognition(quint64 generation, const std::optional<SpeechRecognizer::Result>& result,
                           const std::optional<QString>& error, const PartialHandler& onPartial);
    void teardownEngine();
    void setListening(bool listening);
    void setLastError(std::optional<QString> error);

    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<SpeechAudioInput> m_input;
    std::unique_ptr<SpeechRecognizer::Task> m_task;
    quint64 m_generation = 0;
    bool m_isListening = false;
    QString m_partialTranscript;
    std::optional<QString> m_lastError;
};
