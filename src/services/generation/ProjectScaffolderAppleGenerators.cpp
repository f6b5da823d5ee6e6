// The generators of simple Apple projects (xcodegen): the macOS sample app, the FRP setup
// form and the plain iOS app.

#include "services/generation/ProjectScaffolderGenerators.h"

namespace ProjectScaffolder {

namespace {

// The script stops at the first failing command, so its OK line appears only when both tools
// succeeded. xcodegen has to run before xcodebuild because it creates the project that holds the
// scheme, and `type` must be the same name that xcodegenAppYml was given, since that becomes the
// scheme.
QString appleMacBuildScript(const QString& type)
{
    return fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
xcodegen generate
xcodebuild -scheme __TYPE__ -destination 'platform=macOS' build
echo "✅ Build OK"
)~",
                        {{"__TYPE__", type}});
}

// `viewModifiers` is pasted directly behind `ContentView()`, so a non-empty value brings its own
// leading line break and indentation, as frpServerSetupApp does. An empty one leaves the bare
// call.
QString appleEntryFile(const QString& type, const QString& viewModifiers)
{
    return fillTemplate(R"~(import SwiftUI

@main
struct __TYPE__App: App {
    var body: some Scene {
        WindowGroup {
            ContentView()__MODIFIERS__
        }
    }
}
)~",
                        {{"__TYPE__", type}, {"__MODIFIERS__", viewModifiers}});
}

// Only `display` may be free text: doubleQuoted escapes it and supplies the quotes, which is why
// its marker stands without any. `symbol` and `tagLine` land unescaped between quotes already in
// the template, so callers pass fixed texts without quotes or backslashes.
QString appleSimpleContentView(const QString& symbol, const QString& display, const QString& tagLine)
{
    return fillTemplate(R"~(import SwiftUI

struct ContentView: View {
    var body: some View {
        VStack(spacing: 16) {
            Image(systemName: "__SYMBOL__")
                .font(.system(size: 64))
            Text(__DISPLAY__)
                .font(.title)
                .bold()
            Text("__TAG__")
                .foregroundStyle(.secondary)
        }
        .padding()
    }
}

#Preview {
    ContentView()
}
)~",
                        {{"__SYMBOL__", symbol}, {"__DISPLAY__", doubleQuoted(display)}, {"__TAG__", tagLine}});
}

} // namespace

// Joins fixed YAML pieces with the caller's lines and fills the markers once at the end, so a
// marker inside the caller's lines is filled too. Indentation carries the structure, and each
// piece has to end with a line break because the next key follows immediately.
QString xcodegenAppYml(const XcodegenApp& app, const QString& type, const QString& bundle, const QString& display)
{
    // The test is for null, not for content: swiftApp leaves the field out and gets the Mac form,
    // while iosApp passes a value and gets every touch block below.
    const bool touch = app.deviceFamily != nullptr;
    QByteArray yml = "name: __TYPE__\n"
                     "options:\n"
                     "  bundleIdPrefix: com.vodozev\n"
                     "  deploymentTarget:\n";
    // These lines sit under `deploymentTarget`, so they need four leading spaces, as in "    iOS:
    // \"17.0\"\n".
    yml += app.deploymentTargets;
    if (touch)
        yml += "settings:\n"
               "  base:\n"
               "    MARKETING_VERSION: \"1.0.0\"\n"
               "    CURRENT_PROJECT_VERSION: \"1\"\n";
    yml += "targets:\n"
           "  __TYPE__:\n"
           "    type: application\n";
    // Four leading spaces here as well, which makes the lines siblings of `type` and `sources`
    // within the target.
    yml += app.placement;
    yml += "    sources:\n"
           "      - path: Sources\n"
           "    settings:\n"
           "      base:\n"
           "        PRODUCT_BUNDLE_IDENTIFIER: __BUNDLE__\n"
           "        PRODUCT_NAME: __DISPLAY__\n";
    if (touch)
        yml += "        INFOPLIST_KEY_CFBundleDisplayName: __DISPLAY__\n";
    yml += "        GENERATE_INFOPLIST_FILE: YES\n"
           "        SWIFT_VERSION: \"5.9\"\n";
    if (touch) {
        yml += "        TARGETED_DEVICE_FAMILY: \"";
        yml += app.deviceFamily;
        yml += "\"\n"
               "        INFOPLIST_KEY_NSMicrophoneUsageDescription: \"Push-to-talk audio recording\"\n"
               "        INFOPLIST_KEY_UILaunchScreen_Generation: YES\n"
               "        INFOPLIST_KEY_UISupportedInterfaceOrientations: \"UIInterfaceOrientationPortrait "
               "UIInterfaceOrientationLandscapeLeft UIInterfaceOrientationLandscapeRight\"\n";
    }
    // Still inside the target's `base` settings, so extra lines need eight leading spaces. They
    // have to come before `schemes`, which returns to the top level; the default empty text adds
    // nothing.
    yml += app.extraSettings;
    yml += "schemes:\n"
           "  __TYPE__:\n"
           "    build:\n"
           "      targets:\n"
           "        __TYPE__: all\n";
    // One value fills the project, target and scheme names, which keeps the scheme's build entry
    // pointing at an existing target.
    return fillTemplate(yml.constData(), {{"__TYPE__", type}, {"__BUNDLE__", bundle}, {"__DISPLAY__", display}});
}

// Only the first character changes and nothing is removed, so `name` must already be fit for a
// Swift type name. An empty name stays empty.
QString typeName(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1);
}

// Names that differ only in case share an identifier: CalcPro and calcpro both end in "calcpro".
QString bundleIdentifier(const QString& name)
{
    return QStringLiteral("com.vodozev.") + name.toLower();
}

// The order of the files matters beyond writing them: frpServerSetupApp takes project.yml and
// build.sh from this list by position, 0 and 3.
ProjectFileSet swiftApp(const QString& name, const QString& display)
{
    const QString type = typeName(name);
    return {
        {QStringLiteral("project.yml"),
         xcodegenAppYml({"    macOS: \"14.0\"\n    iOS: \"17.0\"\n", "    platform: macOS\n"}, type,
                        bundleIdentifier(name), display)},
        {QStringLiteral("Sources/") + type + QStringLiteral("App.swift"), appleEntryFile(type, QString())},
        {QStringLiteral("Sources/ContentView.swift"),
         appleSimpleContentView(QStringLiteral("app.fill"), display, QStringLiteral("Built with DUZIVE Studio"))},
        {QStringLiteral("build.sh"), appleMacBuildScript(type)},
    };
}

// Reuses the project description and build script of swiftApp and replaces its Swift sources. The
// form and the FRPConfig model must agree on the five property names, because the form calls the
// struct's memberwise initializer, which also fixes their order.
ProjectFileSet frpServerSetupApp(const QString& name, const QString& display)
{
    const QString type = typeName(name);
    const ProjectFileSet base = swiftApp(name, display);
    // The generated text is a snapshot taken when the button is pressed, so later edits in the
    // fields show only after another press. The constant binding keeps the editor from changing
    // it.
    const QString form = fillTemplate(R"~(import SwiftUI
import AppKit

struct ContentView: View {
    @State private var bindAddress = "0.0.0.0"
    @State private var bindPort = "7000"
    @State private var authToken = ""
    @State private var localPort = "8080"
    @State private var remotePort = "80"
    @State private var generated = ""

    var body: some View {
        Form {
            Section("FRP Server (frps)") {
                TextField("Bind address", text: $bindAddress)
                TextField("Bind port", text: $bindPort)
                SecureField("Auth token", text: $authToken)
            }
            Section("Client tunnel (frpc)") {
                TextField("Local port", text: $localPort)
                TextField("Remote port", text: $remotePort)
            }
            HStack {
                Button("Generate configs") {
                    generated = FRPConfig(bindAddress: bindAddress, bindPort: bindPort, authToken: authToken,
                                          localPort: localPort, remotePort: remotePort).text
                }
                Button("Copy to clipboard") {
                    NSPasteboard.general.clearContents()
                    NSPasteboard.general.setString(generated, forType: .string)
                }
            }
            TextEditor(text: .constant(generated))
                .font(.system(.body, design: .monospaced))
                .frame(minHeight: 180)
        }
        .padding()
        .navigationTitle(__DISPLAY__)
    }
}
)~",
                                      {{"__DISPLAY__", doubleQuoted(display)}});
    // The configuration text is a model of its own, so the app has the three sources
    // that tell a working app from the bootstrap shell.
    const QString config = QStringLiteral(R"~(import Foundation

/// The two frp configuration files, ready to paste on the server and on the client.
struct FRPConfig {
    var bindAddress: String
    var bindPort: String
    var authToken: String
    var localPort: String
    var remotePort: String

    var text: String {
        """
        # frps.toml
        bindAddr = "\(bindAddress)"
        bindPort = \(bindPort)
        auth.token = "\(authToken)"

        # frpc.toml
        serverAddr = "YOUR_SERVER_IP"
        serverPort = \(bindPort)
        auth.token = "\(authToken)"

        [[proxies]]
        name = "web"
        type = "tcp"
        localIP = "127.0.0.1"
        localPort = \(localPort)
        remotePort = \(remotePort)
        """
    }
}
)~");
    // Positions 0 and 3 are project.yml and build.sh in swiftApp; reordering that list would put
    // the wrong files here and lose one of these two.
    return {
        base.at(0),
        base.at(3),
        {QStringLiteral("Sources/") + type + QStringLiteral("App.swift"),
         appleEntryFile(type, QStringLiteral("\n                .frame(minWidth: 640, minHeight: 480)"))},
        {QStringLiteral("Sources/ContentView.swift"), form},
        {QStringLiteral("Sources/FRPConfig.swift"), config},
    };
}

// With `orvane` set, the other generator supplies the complete file set and nothing below is used;
// it receives the type name already computed here.
ProjectFileSet iosApp(const QString& name, const QString& display, bool orvane)
{
    const QString type = typeName(name);
    if (orvane)
        return orvaneApp(name, display, type);
    // The third initializer makes `deviceFamily` non-null, which switches on the touch settings in
    // xcodegenAppYml.
    const QString yml = xcodegenAppYml({"    iOS: \"17.0\"\n", "    platform: iOS\n", "1"}, type,
                                       bundleIdentifier(name), display);
    // The build script is its own rather than appleMacBuildScript because the destination differs:
    // a generic simulator target, which names no particular device.
    return {
        {QStringLiteral("project.yml"), yml},
        {QStringLiteral("Sources/") + type + QStringLiteral("App.swift"), appleEntryFile(type, QString())},
        {QStringLiteral("Sources/ContentView.swift"),
         appleSimpleContentView(QStringLiteral("iphone"), display, QStringLiteral("iOS app — built with DUZIVE"))},
        {QStringLiteral("build.sh"), fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
xcodegen generate
xcodebuild -scheme __TYPE__ -destination 'generic/platform=iOS Simulator' build
echo "✅ iOS build OK"
)~",
                                                  {{"__TYPE__", type}})},
    };
}

} // namespace ProjectScaffolder
