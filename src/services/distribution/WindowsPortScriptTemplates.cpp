/*
 * Builds the text of the port's scripts, installer definitions, manifest and notes by filling «…»
 * marks in raw string templates; it neither writes files nor runs anything. The build and run
 * scripts share one filling helper and the two installers another, while the setup script has no
 * marks and is returned as it stands. The texts depend on each other by path: the build script
 * publishes to stage/publish, the setup script looks for that folder, and both installers pack it
 * into dist. A path or file name changed in one text must be changed in the others too.
 */
#include "services/distribution/WindowsPortScriptTemplates.h"

#include "services/distribution/WindowsPortEscaping.h"
#include "services/distribution/WindowsPortNames.h"
#include "services/distribution/WindowsPortTemplateFill.h"


namespace WindowsPortScriptTemplates {

namespace {

using WindowsPortTemplateFill::fill;

// Decodes as UTF-8 because the marks and the emoji in the scripts are not ASCII. The path lands
// unescaped between double quotes in the script, so it must hold no quote, dollar sign, backquote
// or backslash.
QString scriptWith(const char* text, const QString& csprojPath)
{
    return fill(QString::fromUtf8(text), {{QStringLiteral("CsprojPath"), csprojPath},
                                          {QStringLiteral("DotnetDownloadPage"), QString::fromLatin1(kDotnetDownloadPage)}});
}

// Takes the name in two forms: escapedName for display in the installer's own syntax, and the
// plain name for the identifier, which escape characters must not reach. The name "My App" with
// portId "MyApp" gives NId "MyApp", NIdUpper "MYAPP" and Exe "MyApp.Windows.exe".
QString installerWith(const char* text, const QString& escapedName, const QString& name, const QString& portId)
{
    const QString nameId = WindowsPortNames::sanitizeIdentifier(name);
    return fill(QString::fromUtf8(text), {{QStringLiteral("N"), escapedName},
                                          {QStringLiteral("NId"), nameId},
                                          {QStringLiteral("NIdUpper"), nameId.toUpper()},
                                          {QStringLiteral("Exe"), portId + QStringLiteral(".Windows.exe")}});
}

} // namespace

// The script stops at the first failing command, except for the workload restore, whose failure
// only prints a warning. Both target names must be listed in the project file's TargetFrameworks,
// or dotnet rejects the -f argument. Publishing with WindowsPackageType=None gives plain program
// files, which the installers can copy, rather than an MSIX package.
QString buildWindowsSh(const QString& csprojPath)
{
    // The text starts right after the parenthesis because "#!" must be the file's first two
    // characters. The T delimiter is needed because the script itself contains a parenthesis
    // followed by a quote, which would end a plain raw string.
    return scriptWith(R"T(#!/usr/bin/env bash
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
PROJECT="$DIR/«CsprojPath»"
STAGE="$DIR/stage/publish"
mkdir -p "$STAGE"

command -v dotnet >/dev/null || { echo "dotnet SDK not found. Install from «DotnetDownloadPage»"; exit 1; }

OS="$(uname -s)"
TARGET="net8.0-windows10.0.19041.0"
if [ "$OS" = "Darwin" ]; then
  TARGET="net8.0-maccatalyst"
  echo "macOS detected -> building fallback target: $TARGET"
fi

echo "Restoring workloads..."
dotnet workload restore "$PROJECT" >/dev/null 2>&1 || echo "⚠️ Workload restore warning (continuing)."

echo "Building $PROJECT ($TARGET)..."
dotnet build "$PROJECT" -c Release -f "$TARGET"

if [ "$TARGET" = "net8.0-windows10.0.19041.0" ]; then
  echo "Publishing Windows payload..."
  dotnet publish "$PROJECT" -c Release -f "net8.0-windows10.0.19041.0" -p:WindowsPackageType=None -o "$STAGE"
else
  echo "Skipping Windows publish on macOS fallback target."
fi

echo "✅ Windows build complete")T",
                      csprojPath);
}

// Names the framework because the project targets two and dotnet run needs one. dotnet run is the
// last command and stays in the foreground, so the script lasts as long as it does and passes on
// its exit status, which the end of a run reports.
QString runWindowsSh(const QString& csprojPath)
{
    return scriptWith(R"T(#!/usr/bin/env bash
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
PROJECT="$DIR/«CsprojPath»"
command -v dotnet >/dev/null || { echo "dotnet SDK not found. Install from «DotnetDownloadPage»"; exit 1; }

OS="$(uname -s)"
TARGET="net8.0-windows10.0.19041.0"
if [ "$OS" = "Darwin" ]; then
  TARGET="net8.0-maccatalyst"
  echo "macOS detected -> running fallback target: $TARGET"
fi

dotnet run --project "$PROJECT" -c Debug -f "$TARGET")T",
                      csprojPath);
}

// With no argument MODE becomes "--build-local"; any other value skips the build and packages what
// is already in stage/publish. If iscc is present it is the only compiler tried: should it fail,
// "set -e" ends the script without turning to makensis. The script exits with 1 when the payload
// folder is missing or neither compiler is found.
QString buildSetupSh()
{
    return QStringLiteral(R"T(#!/usr/bin/env bash
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
cd "$DIR"
DIST="$DIR/dist"
mkdir -p "$DIST"
MODE="${1:---build-local}"
if [ "$MODE" = "--build-local" ]; then
  bash "$DIR/build_windows.sh"
else
  echo "Skipping local dotnet build; packaging existing stage/publish payload."
fi

if [ ! -d "$DIR/stage/publish" ]; then
  echo "stage/publish missing. Run build on a Windows host (or Windows CI runner) to produce payload."
  exit 1
fi

if command -v iscc >/dev/null 2>&1; then
  echo "Using Inno Setup compiler (iscc)..."
  iscc "$DIR/installer.iss"
  echo "✅ Inno Setup package in $DIST"
  exit 0
fi

if command -v makensis >/dev/null 2>&1; then
  echo "Using NSIS compiler (makensis)..."
  makensis "$DIR/installer.nsi"
  echo "✅ NSIS package in $DIST"
  exit 0
fi

echo "No installer compiler found."
echo "- Install Inno Setup (iscc) on Windows, or"
echo "- Install NSIS: sudo apt install nsis"
exit 1)T");
}

// The doubled brace in AppId is Inno Setup's way of writing one literal brace. The value ends in
// the upper-cased identifier, "MYAPP" for "My App", and Inno Setup recognises an earlier
// installation by it, so a port generated again under the same name upgrades in place. Relative
// paths start from the script's own folder.
QString innoSetupStub(const QString& name, const QString& portId)
{
    return installerWith(R"T(; Inno Setup - «N»
#define MyAppName "«N»"
#define MyAppVersion "1.0.0"
#define MyAppPublisher "DUZIVE Studio"
#define MyAppExeName "«Exe»"

[Setup]
AppId={{C18CE75F-9A13-4DDB-B2D8-«NIdUpper»}
AppName={#MyAppName}
AppVersion={#MyAppVersion}
AppPublisher={#MyAppPublisher}
DefaultDirName={autopf}\{#MyAppName}
DefaultGroupName={#MyAppName}
OutputDir=dist
OutputBaseFilename=«NId»-Windows-Setup
Compression=lzma2
SolidCompression=yes
WizardStyle=modern

[Languages]
Name: "english"; MessagesFile: "compiler:Default.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Files]
Source: "stage\publish\*"; DestDir: "{app}"; Flags: recursesubdirs createallsubdirs ignoreversion

[Icons]
Name: "{group}\{#MyAppName}"; Filename: "{app}\{#MyAppExeName}"
Name: "{group}\Uninstall {#MyAppName}"; Filename: "{uninstallexe}"
Name: "{autodesktop}\{#MyAppName}"; Filename: "{app}\{#MyAppExeName}"; Tasks: desktopicon

[Run]
Filename: "{app}\{#MyAppExeName}"; Description: "Launch {#MyAppName}"; Flags: nowait postinstall skipifsilent)T",
                         WindowsPortEscaping::inno(name), name, portId);
}

// Administrator rights are needed for Program Files and the HKLM keys. The uninstall key is
// repeated in four writes and one delete, which must stay identical, or the entry outlives the
// program. The output has the same name as the Inno Setup one, so the later build replaces the
// earlier. MUI2 needs the page macros before the language macro.
QString nsisSetupStub(const QString& name, const QString& portId)
{
    return installerWith(R"T(; NSIS fallback installer for «N»
!include "MUI2.nsh"
!define APPNAME "«N»"
!define VERSION "1.0.0"
!define PUBLISHER "DUZIVE Studio"

Name "${APPNAME} ${VERSION}"
OutFile "dist\«NId»-Windows-Setup.exe"
InstallDir "$PROGRAMFILES64\${APPNAME}"
RequestExecutionLevel admin
Unicode True

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "MainSection" SEC01
  SetOutPath "$INSTDIR"
  File /r "stage\publish\*"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${APPNAME}"
  CreateShortCut "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk" "$INSTDIR\«Exe»"
  CreateShortCut "$SMPROGRAMS\${APPNAME}\Uninstall.lnk" "$INSTDIR\Uninstall.exe"
  CreateShortCut "$DESKTOP\${APPNAME}.lnk" "$INSTDIR\«Exe»"

  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\«NId»" "DisplayName" "${APPNAME}"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\«NId»" "UninstallString" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\«NId»" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\«NId»" "Publisher" "${PUBLISHER}"
SectionEnd

Section "Uninstall"
  Delete "$DESKTOP\${APPNAME}.lnk"
  RMDir /r "$SMPROGRAMS\${APPNAME}"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\«NId»"
SectionEnd)T",
                         WindowsPortEscaping::nsis(name), name, portId);
}

QString manifestJSON(const QString& folderName, const QString& root, const QStringList& targets,
                     const QDateTime& generatedAt)
{
    QStringList quoted;
    quoted.reserve(targets.size());
    // Each target is escaped and quoted by itself, so the template's brackets hold no quotes: A
    // and B give ["A", "B"], and an empty list gives [].
    for (const QString& target : targets)
        quoted << QLatin1Char('"') + WindowsPortEscaping::json(target) + QLatin1Char('"');
    return fill(QStringLiteral(R"T({
  "project": "«Name»",
  "macRoot": "«Root»",
  "targets": [«Targets»],
  "platform": "windows",
  "language": "csharp_maui",
  "installer": "Inno Setup + NSIS",
  "generatedAt": "«Time»"
})T"),
                {{QStringLiteral("Name"), WindowsPortEscaping::json(folderName)},
                 {QStringLiteral("Root"), WindowsPortEscaping::json(root)},
                 {QStringLiteral("Targets"), quoted.join(QStringLiteral(", "))},
                 {QStringLiteral("Time"), generatedAt.toUTC().toString(Qt::ISODate)}});
}

// The folder named in this text must stay the one the build script publishes to.
QString stageReadme(const QString& displayName)
{
    return fill(QStringLiteral(R"T(«DisplayName» installer payload

`build_windows.sh` publishes to `stage/publish`.
Installers package this folder with start menu + desktop shortcuts and uninstaller metadata.)T"),
                {{QStringLiteral("DisplayName"), WindowsPortEscaping::withoutControls(displayName)}});
}

// The port folder's path is written into three cd commands, so they go stale if the folder is
// moved, until the port is generated again.
QString portGuide(const QString& displayName, const QString& windowsRoot)
{
    return fill(QStringLiteral(R"T(# «DisplayName» - Windows Port

Generated by DUZIVE Windows Deployment.

## Build (in DUZIVE)

```bash
cd "«WindowsRoot»"
./build_windows.sh
```

## Build installer

```bash
cd "«WindowsRoot»"
./build_setup.sh
```

## Run locally (macOS fallback or Windows host)

```bash
cd "«WindowsRoot»"
./run_windows.sh
```

## Included scaffolds

- .NET MAUI project (`src/*.csproj`, `MainPage.xaml`, `AppShell.xaml`)
- Professional installers (`installer.iss`, `installer.nsi`) with shortcuts + uninstaller
- Build scripts (`build_windows.sh`, `build_setup.sh`, `run_windows.sh`)

## Source mapping

Architecture hints from `Docs/ARCHITECTURE.md` are copied to `src/Resources/Raw/ARCHITECTURE_HINT.txt`.
Refine with chat: "deploy to windows", "build windows setup", or "run windows project".)T"),
                {{QStringLiteral("DisplayName"), WindowsPortEscaping::withoutControls(displayName)},
                 {QStringLiteral("WindowsRoot"), windowsRoot}});
}

} // namespace WindowsPortScriptTemplates
