#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <functional>
#include <optional>

// Opening a path with the system. Synchronous, on the caller's thread (a worker).
namespace PathOpener {

// False for framework internals (".framework", "/versions/", any case) and for a path
// whose last component is shorter than two characters. Existence is not tested.
bool isSafeOpenPath(const QString& path);

// The target of a typed open request.
struct ResolvedTarget {
    QString path;                       // absolute, normalised
    std::optional<QString> application; // none: the system's default handler
    QString label;                      // the last path component of `path`
    bool operator==(const ResolvedTarget&) const = default;
};

// What a typed open request points at ("open ~/Projects/Demo/README.md", "open my
// weather app in xcode", "open the photo you made"): the newest generated picture, a
// path written in the request, or the best match of a name search of the project
// folders; with the application the request names or the target's kind wants. None for
// a request that belongs to another route (create a picture and open it, scaffold a
// project, a voice recorder) or when nothing suitable is found. Reads the file system
// and, for an Xcode project with only a "project.yml", may run xcodegen: blocking.
std::optional<ResolvedTarget> resolve(const QString& query, const QString& projectRoot);

// Whether the path is an Xcode project or a folder holding one (or its "project.yml").
bool shouldOpenInXcode(const QString& path);
// The path Xcode should open for `path`: the path itself for a bundle or a file, a
// folder's first ".xcodeproj" (generated with xcodegen from its "project.yml" when
// missing), else the folder. None when the path does not exist. May run a command.
std::optional<QString> prepareXcodeTarget(const QString& path);
// The application a path wants when the request named none; none for the default
// handler.
std::optional<QString> defaultApplication(const QString& path);

// A picture ("png", "jpg", "jpeg", "webp") counts as usable above 8000 bytes.
bool imageFileLooksValid(const QString& path);

// Opens the normalised path and returns the chat text: "✅ Opened " + path (+ " with " +
// the application) once the opener started and did not fail at once; an "Error: " text
// for an unsafe path, a broken picture, a program the user declined to run, an
// application that is not installed or an opener that failed; the empty text for a
// path that does not exist and cannot be recreated. An Xcode project opens in Xcode (its
// ".xcodeproj", generated when missing), other paths with the application named or the
// one their kind wants. Blocking (worker threads): it may scaffold, run xcodegen, ask the
// user and wait a moment for the opener.
ToolResult open(const QString& path, const std::optional<QString>& application = std::nullopt);

// The folder to open as a workspace for a path (normalised): the path itself when it is
// a folder other than an ".xcodeproj" bundle, else its parent folder. Reads only the
// disk's folder flag.
QString workspaceFolder(const QString& path);

// The request tests and project lookups of request understanding, which sits above the
// file services; the application registers them in the ServiceRegistry. Without them,
// or for a member left empty, a test answers false, a lookup finds nothing and the
// project name is the given default.
struct RequestRules {
    std::function<bool(const QString& lower)> looksLikeDirectScaffoldTask;
    std::function<bool(const QString& lower)> scaffoldCodeBuildKeywords;
    std::function<bool(const QString& lower)> openOnlyIntentKeywords;
    std::function<bool(const QString& lower)> voiceRecorderKeywords;
    std::function<bool(const QString& lower)> voiceRecorderProKeywords;
    std::function<bool(const QString& lower)> wantsOpenGeneratedMedia;
    std::function<std::optional<QString>(const QString& name)> findProject;
    std::function<QString(const QString& text, const QString& fallback)> normalizedProjectName;
};

} // namespace PathOpener
