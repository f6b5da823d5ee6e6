#include "services/dictation/ModuleSpeechAudioInput.h"

#include "services/dictation/SpeechAudioModule.h"
#include "services/foundation/ProgramModule.h"

ModuleSpeechAudioInput::ModuleSpeechAudioInput() = default;

ModuleSpeechAudioInput::~ModuleSpeechAudioInput() = default;

tl::expected<void, QString> ModuleSpeechAudioInput::start(PcmSink sink)
{
    if (!m_microphone) {
        ProgramModule& module = ProgramModule::media();
        const auto entry = reinterpret_cast<SpeechAudioModuleEntry>(module.entry(kSpeechAudioModuleEntry));
        const SpeechAudioModuleInterface* seams = entry ? entry() : nullptr;
        if (!seams)
            return tl::unexpected(QStringLiteral("The microphone library could not be loaded: ") + module.error());
        if (seams->version != SpeechAudioModuleInterface::kVersion || !seams->makeMicrophone)
            return tl::unexpected(QStringLiteral("The microphone library could not be loaded: ") + module.path()
                                  + QStringLiteral(" is of another build"));
        m_microphone = seams->makeMicrophone();
    }
    return m_microphone->start(std::move(sink));
}

void ModuleSpeechAudioInput::stop()
{
    if (m_microphone)
        m_microphone->stop();
}

bool ModuleSpeechAudioInput::isRunning() const
{
    return m_microphone && m_microphone->isRunning();
}
