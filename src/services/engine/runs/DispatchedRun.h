#pragma once

#include <QString>

// How one run of the loop ended: the foreground run, a concurrent task and a background
// job read it alike.
struct DispatchedRunEnd {
    // unfinished: the model answered but left planned work undone after its reminders.
    enum class Kind { answered, failed, cancelled, engineGone, unfinished };
    Kind kind = Kind::answered;
    QString text; // the answer, or the failure's description
};

namespace DispatchedRun {

// The prompt a run with a context works on.
QString dispatchedWorkPrompt(const QString& context, const QString& projectRoot, const QString& prompt);

} // namespace DispatchedRun
