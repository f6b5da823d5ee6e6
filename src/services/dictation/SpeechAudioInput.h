#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <tl/expected.hpp>

// Where dictation's audio comes from: the default microphone in the application, a
// scripted source in tests. Main thread.
class SpeechAudioInput {
public:
    // 16 kHz mono signed 16-bit little-endian samples, the recogniser's format.
    using PcmSink = std::function<void(const QByteArray& pcm)>;

    virtual ~SpeechAudioInput() = default;
    // Starts capturing into `sink` (called on the main thread): started, or the reason it
    // could not start.
    virtual tl::expected<void, QString> start(PcmSink sink) = 0;
    // Stops capturing; harmless when not running.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};
