#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// A SwiftUI simulation of a flight from the Earth to the Moon along a dashed arc, with
// a launch date and Play, Pause and Reset; six files.
namespace MoonFlightSimulatorTemplate {

ProjectFileSet files(const QString& name, const QString& display);

} // namespace MoonFlightSimulatorTemplate
