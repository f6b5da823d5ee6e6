#pragma once

#include <QString>
#include <optional>

class CancelToken;

// Where a project's Windows port is: the project folder, the port folder and the port's
// project file, found from any path in, at or beside a port.
struct WindowsContext {
    QString projectRoot;
    QString windowsRoot; // normally projectRoot + "/Windows"
    QString csprojPath;  // absolute; not tested for existence
};

namespace WindowsPortContext {

// The port for `path`: the path itself when it is a folder named "Windows" (exact case),
// the part before "/Windows/" when it has one, else its own or its parent's "Windows"
// folder, whichever exists. None when that port folder does not exist. The project file
// is the first "*.csproj" that `find` lists below the port's "src", else where the
// generator puts it. Blocks (runs `find`).
std::optional<WindowsContext> resolve(const QString& path, const CancelToken* cancel = nullptr);

// Whether a project has a Windows side: its declared kind names Windows, WinUI, MAUI or
// .NET, or a port folder is found for it. Blocks when it has to look.
bool isWindowsProject(const QString& projectPath, const std::optional<QString>& declaredType = std::nullopt);

// The project folder a path names, with any port part ("…/Windows", "…/Windows/…") cut off.
QString projectPathOf(const QString& path);

// The port an operation works on, made first when it is missing or has lost its project
// file. `title` heads the live entry of a failure. Either the context, or the text the
// operation answers with.
struct Lookup {
    std::optional<WindowsContext> context;
    QString failure;
};
Lookup lookupOrGenerate(const QString& path, const QString& title, const CancelToken* cancel = nullptr);

} // namespace WindowsPortContext
