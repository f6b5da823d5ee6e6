#pragma once

#include "services/dictation/SpeechAudioInput.h"

#include <memory>

// What the media library hands dictation: the microphone through Qt Multimedia, which
// the program loads only when dictation first starts.
struct SpeechAudioModuleInterface {
    // Raised whenever the layout below or a member's meaning changes, so that a library of
    // another build is refused instead of called.
    static constexpr int kVersion = 2;
    int version = kVersion;
    // The default microphone, converted for the recogniser. Main thread.
    std::unique_ptr<SpeechAudioInput> (*makeMicrophone)() = nullptr;
};

// The media library's entry point for dictation.
inline constexpr const char* kSpeechAudioModuleEntry = "duzive_media_audio";
using SpeechAudioModuleEntry = const SpeechAudioModuleInterface* (*)();
