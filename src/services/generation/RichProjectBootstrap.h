#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Keeps the canonical sample projects complete in the install's projects folder: each one
// that is missing, still the bootstrap shell, or holding the wrong app is written again
// through the project scaffolder. Only the "--scaffold-canonical" command-line mode runs
// it, on its one thread; it blocks while it writes.
namespace RichProjectBootstrap {

// One sample: its folder and project name, and the scaffold kind it is written as.
struct CanonicalProject {
    QString name;
    QString type;
};
// The samples in the order they are checked.
const QList<CanonicalProject>& canonicalProjects();

// The report, one line per sample written ("📦 <name> — " + the first 120 characters of
// the scaffolder's report), or the single line that says why nothing was done: a remote
// model is active (`frontierActive`), or the install is not set up. Refreshes the
// sub-project list when it wrote anything.
QStringList ensureCanonicalProjects(const std::function<bool()>& frontierActive);

} // namespace RichProjectBootstrap
