#pragma once

#include <QObject>
#include <QString>
#include <functional>

class ChatPanelController;
class SpeechRecognitionService;

// Dictation into the chat composer. Each recognised transcript replaces the previous one
// behind the text that stood in the composer when dictation began; stopping reads the
// whole as a to-do command, a request to send now, or plain text left in the composer.
// A recogniser that ends by itself leaves the merged text and reads nothing. Main thread.
class ComposerDictation : public QObject {
    Q_OBJECT

public:
    // `setStatusLine` shows why dictation could not start.
    ComposerDictation(SpeechRecognitionService& speech, ChatPanelController& controller,
                      std::function<void(const QString&)> setStatusLine, QObject* parent = nullptr);

    // What the composer shows for a transcript: the base alone, the transcript alone, or
    // both with one space between.
    static QString merged(const QString& base, const QString& transcript);
    // The text read when dictation stops: both trimmed, the empty ones left out.
    static QString joined(const QString& base, const QString& final);

    // The trimmed composer text when dictation began; empty while none is under way.
    QString speechBaseText() const { return m_speechBaseText; }
    SpeechRecognitionService& speech() const { return m_speech; }

    // The mic button: starts dictation when idle, stops and reads it when listening.
    void toggleSpeechInput();

private:
    void start();
    void stop();
    void showTranscript(const QString& transcript);

    SpeechRecognitionService& m_speech;
    ChatPanelController& m_controller;
    std::function<void(const QString&)> m_setStatusLine;
    QString m_speechBaseText;
};
