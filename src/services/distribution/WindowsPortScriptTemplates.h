#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of a Windows port's scripts, installer scripts, manifest and notes. Lines end
// in a single line feed and no file ends with one. Names are escaped here for the file
// they go into.
namespace WindowsPortScriptTemplates {

// Where the .NET SDK is downloaded; the scripts and the run's refusal name it.
inline constexpr const char* kDotnetDownloadPage = "https://dotnet.microsoft.com/download";

// `csprojPath` is the project file relative to the port folder.
QString buildWindowsSh(const QString& csprojPath);
QString runWindowsSh(const QString& csprojPath);
// The same for every port: builds (unless told to skip), then packages stage/publish with
// iscc, else makensis.
QString buildSetupSh();

// The installers of a port named `name` (its display name). They install and link the
// program that publishing the port writes, «portId».Windows.exe; the uninstall entry and
// the setup file are named after the name's own identifier, so that ports of different
// names never share one.
QString innoSetupStub(const QString& name, const QString& portId);
QString nsisSetupStub(const QString& name, const QString& portId);

// The port's manifest: the folder name and path, the Xcode targets, when it was made.
QString manifestJSON(const QString& folderName, const QString& root, const QStringList& targets,
                     const QDateTime& generatedAt);

// stage/README.txt and Docs/WINDOWS-PORT.md.
QString stageReadme(const QString& displayName);
QString portGuide(const QString& displayName, const QString& windowsRoot);

} // namespace WindowsPortScriptTemplates
