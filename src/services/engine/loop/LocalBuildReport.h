#pragma once

#include "services/understanding/RequestReading.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// What a run may answer from this machine when no model could finish it: a build that
// already succeeded, the project check on disk, and the minimal Xcode project a new
// Mac app starts from. Reads and writes the disk and no engine state: callable from
// any thread.
namespace LocalBuildReport {

// The answer that a build already finished on this machine may give when no model
// could be reached; none when the build must not stand as the answer (a shell
// project, no build at all, an edit or run request, a failing audit of an ambitious
// build). `task` is the run's request text, `buildsSucceeded` the run's counter;
// `known`, the run's reading, is used when it was taken of the task.
std::optional<QString> localBuildSuccessMessage(const QString& task, const std::optional<QString>& projectRoot,
                                                qint64 buildsSucceeded, const RequestReading* known = nullptr);
// Writes "project.yml", "Sources/_Bootstrap.swift" and "build.sh" of a minimal Xcode
// project for `name` into `path`, overwriting them; file-system errors are ignored
// (the build that follows reports what is missing). Blocking.
void writeMinimalFrontierProject(const QString& path, const QString& name);
// The project check on disk: the readiness answer for a readiness question, else the
// tone generator status; none when neither applies.
std::optional<QString> localProjectCheckReply(const QString& task, const QString& root);

} // namespace LocalBuildReport
