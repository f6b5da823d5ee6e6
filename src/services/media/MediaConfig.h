#pragma once

#include "platform/Setting.h"

#include <QString>

// Where the media studio puts what it makes and which servers it renders on. Read at
// every use, so a change in the settings applies to the next generation.
namespace MediaConfig {

// A stored value is used as stored, even when empty; only an absent key falls back (the
// output folder excepted, see outputDir()).
inline const Setting<QString> outputDirSetting{"media.outputDir", {}};
inline const Setting<QString> sdWebUIURLSetting{"media.sdWebUIURL", {}};
inline const Setting<QString> comfyUIURLSetting{"media.comfyUIURL", {}};
inline const Setting<QString> elevenLabsVoiceIdSetting{"media.elevenLabsVoiceId", {}};
// The two outside services' API bases; only their paths are fixed.
inline const Setting<QString> meshyURLSetting{"media.meshyURL", QStringLiteral("https://api.meshy.ai")};
inline const Setting<QString> elevenLabsURLSetting{"media.elevenLabsURL", QStringLiteral("https://api.elevenlabs.io")};

// The folder every generated file goes into: the setting when it holds a folder, else
// "media" in the install's data folder; normalised. An empty setting counts as absent:
// taken as stored it would drop files into whatever the current folder is.
QString outputDir();

// The Stable Diffusion WebUI server's base address: the setting when present, else port
// 7860 of the local-network inference host.
QString sdWebUIURL();
// The ComfyUI server's base address: the setting when present, else port 8188 of the
// local-network inference host.
QString comfyUIURL();
// The ElevenLabs voice of narrations: the setting when present, else a public stock voice.
QString elevenLabsVoiceId();

// The library's two sections inside the output folder; each read creates its folder (a
// failure is left to the first write into it).
QString normalDir();
QString adultDir();

} // namespace MediaConfig
