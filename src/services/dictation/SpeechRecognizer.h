#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A speech recogniser for one language: each dictation is one task that audio is fed
// into until it ends. Recognition runs off the main thread.
class SpeechRecognizer {
public:
    struct Result {
        QString text; // the best transcription so far
        bool isFinal = false;
    };
    // A result, an error, or both; called on a thread of the recogniser's own.
    using Callback = std::function<void(std::optional<Result> result, std::optional<QString> error)>;

    class Task {
    public:
        virtual ~Task() = default;
        // 16 kHz mono signed 16-bit samples. Any thread.
        virtual void appendAudio(const QByteArray& pcm) = 0;
        // No more audio: the task ends with a final result.
        virtual void endAudio() = 0;
        // Ends the task at once; no further callback follows its return.
        virtual void cancel() = 0;
    };

    virtual ~SpeechRecognizer() = default;
    // Whether a task can start now (its model is there).
    virtual bool isAvailable() const = 0;
    virtual std::unique_ptr<Task> startTask(Callback callback) = 0;
};
