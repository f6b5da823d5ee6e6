#pragma once

#include <QString>
#include <optional>

// Tells whoever mirrors project folders elsewhere (the cloud project sync) about a file
// that a file tool changed. The observer lives in a higher area and the application
// registers it in the ServiceRegistry; without one the note goes nowhere.
namespace ToolExecutor {

class LocalChangeObserver {
public:
    virtual ~LocalChangeObserver() = default;
    // `content` is the file's new full text, absent for a delete. Runs on the main thread.
    virtual void localChange(const QString& absPath, const std::optional<QString>& content, bool deleted) = 0;
};

// Hands the change to the registered observer on the main thread and returns at once;
// the tool's result never waits for it.
void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted);

} // namespace ToolExecutor
