#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// The professional voice recorder: quality presets, live meters and waveform, playback
// with speed and A–B repeat, editing, export, a library with metadata sidecars, bookmarks,
// voice-activity auto-pause and an AI analysis stub. Twenty files, written for the name
// "VoiceRecorderPro": the project takes the struct name of `name` while build.sh keeps
// the scheme "VoiceRecorderPro".
namespace VoiceRecorderProTemplate {

ProjectFileSet files(const QString& name, const QString& display);

} // namespace VoiceRecorderProTemplate
