/*
 * Composes a buildable SwiftUI project as in-memory text and returns it as paths paired with
 * contents, writing nothing itself. The name is first turned into the spelling used for Swift
 * identifiers and the one shown to people. The templates' markers are then replaced with these by
 * fillTemplate, while the README is joined directly.
 */
#include "services/generation/MinimalXcodeBootstrap.h"

#include "services/generation/TemplateProjectYml.h"

namespace MinimalXcodeBootstrap {

ProjectFileSet files(const QString& name, const QString& display)
{
    const QString shown = display.isEmpty() ? name : display;
    // Changes the first character and keeps the rest: "moonTrip" gives "MoonTrip", hence
    // "Sources/MoonTripApp.swift" and `struct MoonTripApp`. The scheme in build.sh takes the same
    // value, so these uses must change together.
    const QString structName = name.left(1).toUpper() + name.mid(1);
    // The shown name is escaped for the Swift source because it lands inside a string literal
    // there; the README takes it as it is.
    return {
        {QStringLiteral("project.yml"), TemplateProjectYml::projectYml(structName, name, shown)},
        {QStringLiteral("build.sh"), fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
xcodegen generate
xcodebuild -scheme __S__ -destination 'platform=macOS' -configuration Release build
echo "✅ Build OK"
)~",
                                                  {{"__S__", structName}})},
        {QStringLiteral("README.md"),
         QStringLiteral("# ") + shown
             + QStringLiteral("\n\nMinimal bootstrap scaffold — DUZIVE AI agent will implement features from research "
                              "notes.\nDo not expect a finished app until the agent loop completes.\n")},
        {QStringLiteral("Sources/") + structName + QStringLiteral("App.swift"), fillTemplate(R"~(import SwiftUI

@main
struct __S__App: App {
    var body: some Scene {
        WindowGroup {
            ContentView()
                .frame(minWidth: 480, minHeight: 320)
        }
    }
}

struct ContentView: View {
    var body: some View {
        VStack(spacing: 16) {
            Text("__SHOWN__")
                .font(.title)
                .bold()
            ProgressView("DUZIVE is writing your app…")
        }
        .padding(24)
    }
}
)~",
                                                                                             {{"__S__", structName}, {"__SHOWN__", escapedForDoubleQuotes(shown)}})},
    };
}

} // namespace MinimalXcodeBootstrap
