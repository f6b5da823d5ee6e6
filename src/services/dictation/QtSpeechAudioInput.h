#pragma once

#include "services/dictation/SpeechAudioInput.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QAudioSource;
class QIODevice;
class SpeechPcmConverter;

// The default microphone through Qt Multimedia, converted for the recogniser. The
// device is asked for 16 kHz mono 16-bit and, when it cannot, for its own preferred
// format, which is then converted.
class QtSpeechAudioInput final : public QObject, public SpeechAudioInput {
    Q_OBJECT

public:
    explicit QtSpeechAudioInput(QObject* parent = nullptr);
    ~QtSpeechAudioInput() override;

    tl::expected<void, QString> start(PcmSink sink) override;
    void stop() override;
    bool isRunning() const override;

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
    std::unique_ptr<SpeechPcmConverter> m_converter;
    PcmSink m_sink;
};
