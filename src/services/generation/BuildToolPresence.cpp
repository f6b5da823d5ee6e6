/*
 * Finds out which program a project kind needs and whether it can be found, and returns a sentence
 * for the user when it cannot. The folder variant only recognises marker files and hands the
 * matching kind to missingFor(), so the tool names and reasons stay in one place.
 */
#include "services/generation/BuildToolPresence.h"

#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace BuildToolPresence {

namespace {

// Compares whole names, and the caller has already lower-cased `kind`.
bool isOneOf(const QString& kind, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (kind == QLatin1String(name))
            return true;
    }
    return false;
}

std::optional<QString> notInstalled(const QString& tool, const QString& what)
{
    if (!Executables::find(tool).isEmpty())
        return std::nullopt;
    return tool + QStringLiteral(" is not installed on this computer — ") + what;
}

} // namespace

std::optional<QString> missingFor(const QString& type)
{
    const QString kind = type.toLower();
    if (isOneOf(kind, {"apple_app", "swift_app", "ios_app", "mac_app", "swiftui", "swift", "xcode_swift"}))
        return notInstalled(QStringLiteral("xcodebuild"), QStringLiteral("Xcode projects build only on macOS"));
    if (isOneOf(kind, {"python_server", "fastapi", "python"}))
        return notInstalled(QStringLiteral("python3"), QStringLiteral("Python code cannot be checked here"));
    if (isOneOf(kind, {"cpp_app", "cpp", "c++"}))
        return notInstalled(QStringLiteral("cmake"), QStringLiteral("CMake projects cannot be built here"));
    // A kind without a known tool, such as "arduino", reports nothing missing rather than blocking
    // the build.
    return std::nullopt;
}

std::optional<QString> missingForFolder(const QString& folder)
{
    // An empty path would make QDir look at the process's current directory and judge the wrong
    // project.
    if (folder.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    const auto has = [&dir](const char* name) { return QFileInfo::exists(dir.filePath(QLatin1String(name))); };
    // The first marker found decides: a folder with both project.yml and CMakeLists.txt counts as
    // an Xcode project. The listing asks for directories because an .xcodeproj is one.
    if (has("project.yml") || has("Package.swift")
        || !dir.entryList({QStringLiteral("*.xcodeproj")}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return missingFor(QStringLiteral("apple_app"));
    if (has("CMakeLists.txt"))
        return missingFor(QStringLiteral("cpp"));
    if (has("requirements.txt") || has("pyproject.toml") || has("setup.py"))
        return missingFor(QStringLiteral("python"));
    return std::nullopt;
}

} // namespace BuildToolPresence
