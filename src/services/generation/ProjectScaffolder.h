#pragma once

#include "services/tools/ToolResult.h"

#include "services/foundation/BuildRequestKeywords.h"
#include "services/generation/ProjectFileSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CancelToken;

// New projects of every kind, their build per kind and the Apple build preflight.
namespace ProjectScaffolder {

// The install's projects folder, normalised.
QString projectsRoot();

// The keyword tests that pick a template family for a lower-cased request; they live
// with the other build-request keywords, below every area that asks them.
using BuildRequestKeywords::looksLikeBrowserSecurityCalculatorCombo;
using BuildRequestKeywords::looksLikeMultiFeatureBuildRequest;
using BuildRequestKeywords::looksLikeSecurityAntivirusKeyword;

// None when `dir` can be built with the Xcode tools, else an "Error: " text that tells
// the model what to do instead.
std::optional<QString> xcodeBuildPreflight(const QString& dir,
                                           const std::optional<QString>& preferredName = std::nullopt);

// Builds or checks one project of a kind through the shell runner; the runner's text.
// A failure only when the build could not run (a refusal, the runner failing); a build
// that ran reports BuildFinished with whether its command exited with status zero.
ToolResult build(const QString& type, const QString& path, const CancelToken* cancel = nullptr);

// When the Apple project directory for `path` exists and still holds only the
// generated bootstrap shell, rebuilds it from the rich template its folder name (or the
// words of the name and `promptContext`) selects and returns the scaffolder's text; none
// when nothing was done. Writes files: not on the main thread.
std::optional<QString> upgradeShellIfNeeded(const QString& path, const QString& promptContext);

// Writes "project.yml", "Sources/_Bootstrap.swift" and "build.sh" of a minimal Xcode
// project for `name` into `path`, overwriting them; true when all three were written.
// Blocking.
bool writeMinimalFrontierProject(const QString& path, const QString& name);

// The rich template a project folder name selects ("MoonFlightSim", "BusinessCalculator",
// "BitTorrentClient", "FRPServerSetup", "ToneGenerator", ...), judged on the name
// lower-cased with everything but letters and digits removed; none when no template fits.
// Without a real display name (empty, or the folder name again) the template's own
// default name is shown.
std::optional<ProjectFileSet> richTemplateFiles(const QString& slug, const QString& display);
// The rich template the words of the folder name, display name and request select
// ("90" matches inside "1990"); none when no template fits. An empty display takes the
// template's default name.
std::optional<ProjectFileSet> richTemplateFromKeywords(const QString& slug, const QString& display,
                                                       const QString& promptContext);

// Creates one new project of kind `type` (lower-cased, blanks to "_") from the name the
// request `name` + `promptContext` proposes, under `root`: writes the kind's files, records
// the project on the main thread and returns the report ("✅ Scaffolded …") or, failed, an
// "Error" text. Blocking (files, and a command for the script kind that `cancel` stops).
ToolResult scaffold(const QString& type, const QString& name, const QString& root, const QString& promptContext,
                 const CancelToken* cancel = nullptr);

// Writes a template's files into the project folder `into`, makes its build.sh executable,
// records it as the active sub-project of kind `type`; the report, or failed an "Error" text.
ToolResult scaffoldRichTemplate(const QString& into, const QString& slug, const QString& display,
                             const ProjectFileSet& files, const QString& type);
// The same for the voice recorder template's files in its fixed folder.
ToolResult scaffoldVoiceRecorderPro(const QString& into, const QString& slug, const QString& display,
                                 const ProjectFileSet& files);

} // namespace ProjectScaffolder
