#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// A macOS calculator with standard and scientific keypads, a history of the last
// results and a mode picker; eight files, the app struct named after `name`.
namespace AdvancedCalculatorTemplate {

ProjectFileSet files(const QString& name, const QString& display);

// The eight files both calculator templates are made of, their own texts from the
// resource folder `folder` and a window of at least `minWidth` × `minHeight`.
ProjectFileSet calculatorFiles(const QString& folder, int minWidth, int minHeight, const QString& name,
                               const QString& display);

} // namespace AdvancedCalculatorTemplate
