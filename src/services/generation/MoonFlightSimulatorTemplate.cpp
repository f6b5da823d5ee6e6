/*
 * Describes one template as data, its identifier, text paths and summary line, and leaves the
 * making of the files to AppTemplateText::files; both names are passed on unchanged, so an empty
 * display name gets no default here.
 */
#include "services/generation/MoonFlightSimulatorTemplate.h"

#include "services/generation/AppTemplateText.h"

namespace MoonFlightSimulatorTemplate {

ProjectFileSet files(const QString& name, const QString& display)
{
    return AppTemplateText::files(
        {QStringLiteral("moon-flight-simulator"),
         QStringLiteral("common/build-release-confirmed.sh"),
         QStringLiteral("SwiftUI simulation: Earth → Moon arc trajectory, launch date picker, Play/Pause/Reset."),
         QStringLiteral("common/AppPlain.swift"),
         {QStringLiteral("Sources/ContentView.swift"), QStringLiteral("Sources/Views/TrajectoryView.swift")},
         {}},
        name, display);
}

} // namespace MoonFlightSimulatorTemplate
