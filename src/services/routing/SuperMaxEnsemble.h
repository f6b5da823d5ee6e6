#pragma once

#include "models/ModelProfile.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QObject;

// A second opinion during long builds: the remote half of the run's profile is asked
// what is still missing, at the first step and every tenth. Never fails: a failed
// review is no review.
namespace SuperMaxEnsemble {

inline constexpr char reviewerPrompt[] =
    "Senior engineer reviewer. User expects FULL professional implementation — NO stubs.\n"
    "Check: (1) missing features (2) missing tests run_project_tests (3) files lacking agent-readable "
    "comments on functions/constants.\nList ONLY concrete gaps. Max 10 bullets.";

// Whether a review runs at all: a profile with smart route and a remote URL, at step 1
// or a multiple of 10.
bool isReviewStep(const ModelProfile& profile, int step);

// Blocks for one model turn (run it on the work pool). The gaps the reviewer listed, or
// nothing when no review is due, the call failed or the answer is 20 characters or less.
std::optional<QString> reviewCompleteness(const ModelProfile& profile, const QString& userTask,
                                          const QString& lastAction, int step,
                                          const CancelToken* cancel = nullptr);

// The same on the work pool for a coroutine on `context`'s thread; no pool work when no
// review is due.
QCoro::Task<std::optional<QString>> reviewCompletenessTask(QObject* context, ModelProfile profile, QString userTask,
                                                           QString lastAction, int step,
                                                           CancelToken cancel = CancelToken());

} // namespace SuperMaxEnsemble
