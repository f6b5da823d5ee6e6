#pragma once

#include "models/AgentMode.h"

#include <QString>

// Chooses how hard the agent works on a typed request while automatic mode is on, and
// tells picture requests apart. Pure; callable from any thread.
namespace AutoModeRouter {

// The prompt (any case) asks for a picture: a picture word as a whole word, unless it
// asks to build code or names a voice recorder.
bool isImageIntent(const QString& prompt);
// The lower-cased prompt mentions programming anywhere, even inside a longer word.
bool isCodingIntent(const QString& lower);
// Questions and edits of an existing project stay fast; pictures and code get max;
// everything else keeps `current`. With `autoEnabled` off: `current`.
AgentMode agentMode(const QString& prompt, AgentMode current, bool autoEnabled);

} // namespace AutoModeRouter
