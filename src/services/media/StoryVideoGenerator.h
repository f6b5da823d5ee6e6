#pragma once

#include "services/media/MediaGenerator.h"

#include <QString>
#include <optional>

// A narrated story video that stays on this machine: per scene a picture from the image
// pipeline, a narration, a subtitle burned into a 1920×1080 still clip; then the clips
// joined into one MP4 with a subtitle file for the whole video, a metadata text and MOV
// and WEBM copies. Every file of a run stays in its work folder, also when it stops
// early. Blocking for minutes: worker threads only.
namespace StoryVideoGenerator {

// `saveDir` (normalised, not created) or story_<seconds since 1970> in the media output
// folder is the work folder; `title` defaults to the first 80 characters of the topic.
MediaGenerator::MediaOutcome createStoryVideo(const QString& topic, const std::optional<QString>& title,
                                              const std::optional<QString>& saveDir);

// SubRip time of a finite, non-negative number of seconds: "HH:MM:SS,mmm", the
// milliseconds cut, not rounded.
QString formatSRT(double seconds);
// The title as a file name: every character outside A-Z, a-z, 0-9, "_" and "-" becomes
// "_", cut to 60 characters.
QString safeTitle(const QString& title);

} // namespace StoryVideoGenerator
