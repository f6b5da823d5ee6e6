#pragma once

#include <QString>
#include <optional>

// Speech for story narrations: ElevenLabs when its key is stored, else the system voice
// (espeak-ng, converted to MP3 by ffmpeg). The narration reaches the voice as a file, so
// nothing in it is ever read by a shell. Blocking: worker threads only.
namespace TTSService {

// Speaks `text` into an MP3 at `savePath` (".mp3" added unless it ends so); the path of
// the written MP3, or none when neither voice produced one.
std::optional<QString> synthesize(const QString& text, const QString& savePath);

} // namespace TTSService
