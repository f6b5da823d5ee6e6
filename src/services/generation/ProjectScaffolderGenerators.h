#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// The built-in starter projects for the kinds without a rich template. Each is a pure
// function from a name (and for some a display text and a flag) to the files of the
// project, in the order the scaffolder writes them.
namespace ProjectScaffolder {

// `name` with its first character upper-cased (calcPro gives CalcPro).
QString typeName(const QString& name);
// "com.vodozev." + `name` lower-cased.
QString bundleIdentifier(const QString& name);

// What sets one xcodegen app project apart from the others; each text is whole lines.
struct XcodegenApp {
    // The lines under options.deploymentTarget.
    const char* deploymentTargets;
    // The target's lines between its type and its sources.
    const char* placement;
    // TARGETED_DEVICE_FAMILY of an app for iPhone or iPad, which also gets version
    // settings, a display name, a microphone description, a launch screen and its
    // orientations; none for a Mac-only app.
    const char* deviceFamily = nullptr;
    // The last lines of the target's base settings.
    const char* extraSettings = "";
};
// The project.yml of a SwiftUI app target named `type` built from "Sources", and its scheme.
QString xcodegenAppYml(const XcodegenApp& app, const QString& type, const QString& bundle, const QString& display);

// A macOS SwiftUI app: project.yml, Sources/<Type>App.swift, Sources/ContentView.swift,
// build.sh.
ProjectFileSet swiftApp(const QString& name, const QString& display);
// The macOS FRP setup form: project.yml and build.sh of swiftApp, then its app file, its
// form and the model of its configuration files.
ProjectFileSet frpServerSetupApp(const QString& name, const QString& display);
// A plain iOS app; with `orvane` the whole Orvane push-to-talk app instead.
ProjectFileSet iosApp(const QString& name, const QString& display, bool orvane);
// The Orvane push-to-talk radio for iOS and macOS (eleven files).
ProjectFileSet orvaneApp(const QString& name, const QString& display, const QString& structName);
// A FastAPI server titled `display`: requirements.txt, app/main.py, deploy.sh,
// README.md; with `admin` also the /admin page.
ProjectFileSet fastapiServer(const QString& display, bool admin);
// The drone server's extra route file "app/routes/drive.py".
ProjectFile droneDriveRoute();
// A CMake C++17 program: CMakeLists.txt, src/main.cpp, build.sh.
ProjectFileSet cppCMake(const QString& name);
// One sketch file <name>.ino at the folder root.
ProjectFileSet arduinoSketch(const QString& name);
// A static page titled `display`: index.html, style.css, app.js.
ProjectFileSet htmlSite(const QString& display);
// A Linux deploy pair installing into /opt/<name>: deploy.sh, install.sh, README.md.
ProjectFileSet shellDeploy(const QString& name, const QString& display);

} // namespace ProjectScaffolder
