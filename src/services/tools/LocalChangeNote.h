#pragma once

#include <QString>
#include <functional>
#include <optional>

// Tells whoever mirrors project folders elsewhere (the cloud project sync) about a file
// that a file tool changed. The observer lives in a higher area and is installed at
// start-up; without one the note goes nowhere.
namespace ToolExecutor {

// `content` is the file's new full text, absent for a delete. Runs on the main thread.
using LocalChangeObserver =
    std::function<void(const QString& absPath, const std::optional<QString>& content, bool deleted)>;
void setLocalChangeObserver(LocalChangeObserver observer);

// Hands the change to the observer on the main thread and returns at once; the tool's
// result never waits for it.
void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted);

} // namespace ToolExecutor
