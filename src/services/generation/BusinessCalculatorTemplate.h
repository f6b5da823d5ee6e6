#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// A macOS business calculator in the look of a classic financial calculator: tax,
// mark-up and mark-down keys, a green display and a history; eight files.
namespace BusinessCalculatorTemplate {

ProjectFileSet files(const QString& name, const QString& display);

} // namespace BusinessCalculatorTemplate
