#pragma once

#include "services/dictation/SpeechAudioInput.h"

#include <memory>

class ProgramModule;

// The default microphone, from the media library opened when dictation first starts: the
// program starts without Qt Multimedia and the sound libraries under it. A library that
// cannot be loaded is the reason the start gives.
class ModuleSpeechAudioInput final : public SpeechAudioInput {
public:
    explicit ModuleSpeechAudioInput(ProgramModule& module);
    ~ModuleSpeechAudioInput() override;

    std::optional<QString> start(PcmSink sink) override;
    void stop() override;
    bool isRunning() const override;

private:
    ProgramModule& m_module;
    std::unique_ptr<SpeechAudioInput> m_microphone;
};
