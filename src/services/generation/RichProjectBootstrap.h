#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Keeps the canonical sample projects complete under the projects root: a sample whose
// folder is missing, or still holds only a stub, is written again from its template.
// The templates register themselves with their owner; a sample not registered is left
// alone. Blocking (writes files).
namespace RichProjectBootstrap {

struct CanonicalProject {
    // The folder name under the projects root.
    QString folderName;
    // True when the existing folder holds no more than a generated stub.
    std::function<bool(const QString& dir)> isStub;
    // Writes the whole project into `dir` (created already); true on success.
    std::function<bool(const QString& dir)> write;
};

void registerCanonicalProject(CanonicalProject project);
// Tests only: forget every registration.
void resetForTesting();

// Re-creates each registered sample under the install's projects root that is missing or
// a stub, then refreshes the sub-project list when it wrote any; the paths it wrote.
QStringList ensureCanonicalProjects();
// The same under `projectsRoot`, without the refresh.
QStringList ensureCanonicalProjects(const QString& projectsRoot);

} // namespace RichProjectBootstrap
