#pragma once

#include "services/dictation/SpeechAudioInput.h"

#include <memory>

// The default microphone, from the media library opened when dictation first starts: the
// program starts without Qt Multimedia and the sound libraries under it. A library that
// cannot be loaded is the reason the start gives. Nothing of the library, not even where
// it lies, is looked up before that.
class ModuleSpeechAudioInput final : public SpeechAudioInput {
public:
    ModuleSpeechAudioInput();
    ~ModuleSpeechAudioInput() override;

    tl::expected<void, QString> start(PcmSink sink) override;
    void stop() override;
    bool isRunning() const override;

private:
    std::unique_ptr<SpeechAudioInput> m_microphone;
};
