#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>
#include <QStringList>
#include <optional>

// Writes a file set into a project folder for the scaffolder and schedules its records.
// Blocking (writes files): not on the main thread, except for the command-line modes.
namespace ProjectScaffolderWriter {

// The relative paths written, in order, or the error text "Error writing <path>: <why>"
// of the first file that could not be written (the files before it stay). Each file is
// written whole and atomically; an existing file with other content is first copied to
// ".vodozev/scaffold-backup/<UTC stamp>/<relative path>" inside the folder. The folder
// must exist: one that is gone is not made again.
struct Outcome {
    QStringList written;
    std::optional<QString> error;
};
Outcome writeFiles(const QString& folder, const ProjectFileSet& files);

// The report's file list: "Files (<count>):\n" and one "  • <path>" line per path.
QString fileListText(const QStringList& written);

// Records the project in the project registry (`force` as the registry takes it) on the
// main thread: at once when called there, else queued without waiting.
void recordProject(const QString& name, const QString& path, const QString& type, bool force);
// Records a template project as the active sub-project (entry named after the folder)
// and in the registry, on the main thread as above.
void recordSubProject(const QString& folder, const QString& type);

} // namespace ProjectScaffolderWriter
