#pragma once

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
QString build(const QString& type, const QString& path, const CancelToken* cancel = nullptr);

// Rewrites a generated shell project in `dir` from the rich template matching `name`
// (or the keywords of name and prompt context); the scaffolder's text, none when no
// rich template matches. Installed by the owner of the rich templates.
using RichTemplateWriter = std::function<std::optional<QString>(const QString& dir, const QString& name,
                                                                const QString& promptContext)>;
void setRichTemplateWriter(RichTemplateWriter writer);
// When the Apple project directory for `path` exists and still holds only the
// generated bootstrap shell, rebuilds it from a matching rich template and returns the
// scaffolder's text; none when nothing was done. Writes files: not on the main thread.
std::optional<QString> upgradeShellIfNeeded(const QString& path, const QString& promptContext);

// Writes "project.yml", "Sources/_Bootstrap.swift" and "build.sh" of a minimal Xcode
// project for `name` into `path`, overwriting them; true when all three were written.
// Blocking.
bool writeMinimalFrontierProject(const QString& path, const QString& name);

// The rich-template choice for a new Apple project. `slug` is the folder name, `display`
// the project name, `requestText` the name with the request's context, `isShell` whether
// the folder held no implemented app before the scaffold.
struct RichTemplateRequest {
    QString slug;
    QString display;
    QString promptContext;
    QString requestText;
    bool isShell = true;
};
// The files of the rich template that fits, none for the minimal bootstrap. Installed by
// the owner of the rich templates; without one every Apple project starts as the bootstrap.
using RichTemplateChooser = std::function<std::optional<ProjectFileSet>(const RichTemplateRequest& request)>;
void setRichTemplateChooser(RichTemplateChooser chooser);
// The voice recorder template's files for (name, display); without one the voice recorder
// kinds are refused.
using VoiceRecorderTemplate = std::function<ProjectFileSet(const QString& name, const QString& display)>;
void setVoiceRecorderTemplate(VoiceRecorderTemplate files);

// Creates one new project of kind `type` (lower-cased, blanks to "_") from the name the
// request `name` + `promptContext` proposes, under `root`: writes the kind's files, records
// the project on the main thread and returns the report ("✅ Scaffolded …") or an "Error"
// text. Blocking (files, and a command for the script kind that `cancel` stops).
QString scaffold(const QString& type, const QString& name, const QString& root, const QString& promptContext,
                 const CancelToken* cancel = nullptr);

// Writes a template's files into the project folder `into`, makes its build.sh executable,
// records it as the active sub-project of kind `type`; the report or an "Error" text.
QString scaffoldRichTemplate(const QString& into, const QString& slug, const QString& display,
                             const ProjectFileSet& files, const QString& type);
// The same for the voice recorder template's files in its fixed folder.
QString scaffoldVoiceRecorderPro(const QString& into, const QString& slug, const QString& display,
                                 const ProjectFileSet& files);

} // namespace ProjectScaffolder
