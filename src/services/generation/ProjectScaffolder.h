#pragma once

#include "services/foundation/BuildRequestKeywords.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CancelToken;

// The build preflight and the build per project kind.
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

// Creates the project `name` of kind `type` under `root` (the minimal project: a
// project.yml, a README and one source file), records it in the project registry and
// returns a result line; a failure text begins "Error: ". Writes files: called from the
// request entry only for these three small files.
QString scaffold(const QString& type, const QString& name, const QString& root, const QString& promptContext);

} // namespace ProjectScaffolder
