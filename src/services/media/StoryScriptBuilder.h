#pragma once

#include "services/media/StoryScene.h"

#include <QList>
#include <QString>

// The scenes of a story video, from its topic alone. Pure text logic, linear in the
// topic's length.
namespace StoryScriptBuilder {

// The built-in story when the topic names its figure (any letter case); else one scene
// per sentence (cut at full stops only) for four sentences or more, and eight chapters of
// the whole topic for fewer.
QList<StoryScene> scenes(const QString& topic);

} // namespace StoryScriptBuilder
