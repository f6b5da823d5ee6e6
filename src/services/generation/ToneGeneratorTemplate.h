#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// Two tone generators side by side, each with its waveform, filter and frequency;
// eight files, build.sh last.
namespace ToneGeneratorTemplate {

ProjectFileSet files(const QString& name, const QString& display);

// The shared project.yml lines with the bundle prefix "com.vodozev".
QString projectYml(const QString& structName, const QString& name, const QString& display);

} // namespace ToneGeneratorTemplate
