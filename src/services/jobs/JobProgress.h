#pragma once

#include <QString>

// The progress vocabulary of tools and of work that reports progress without a
// reference to the engine.
namespace JobProgress {
// "duzive.jobProgress.updated": posted with "fraction" (double), "phase", "detail" and
// "model" (texts) in its user information.
QString updatedNotification();
// The short progress label the tool answering to `name` declares for it, else the name
// as words.
QString toolLabel(const QString& name);
} // namespace JobProgress
