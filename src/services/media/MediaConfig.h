#pragma once

#include "platform/Setting.h"

#include <QString>

// Where the media studio puts what it makes. Read at every use, so a change in the
// settings applies to the next generation.
namespace MediaConfig {

// A stored value is used as stored, even when empty; only an absent key falls back.
inline const Setting<QString> outputDirSetting{"media.outputDir", {}};
inline const Setting<QString> sdWebUIURLSetting{"media.sdWebUIURL", {}};

// The folder every generated file goes into: the setting when present, else "media" in
// the install's data folder; normalised.
QString outputDir();

// The Stable Diffusion WebUI server's base address: the setting when present, else port
// 7860 of the local-network inference host.
QString sdWebUIURL();

} // namespace MediaConfig
