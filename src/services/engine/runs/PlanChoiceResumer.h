#pragma once

#include "services/jobs/TaskOrchestrator.h"

#include <QFuture>
#include <QPromise>

// The one-shot handle a run waiting for the user's plan choice is suspended on. It
// hands out exactly one answer: the first resume wins, later ones are ignored, and a
// handle dropped unanswered answers `skip`, so a waiting run is never left hanging.
// The waiter wakes through the event loop, never inside the call that resumes it.
class PlanChoiceResumer {
public:
    using Selection = TaskOrchestrator::PlanSelection;

    PlanChoiceResumer() { m_promise.start(); }
    ~PlanChoiceResumer() { resume(Selection::skip()); }
    PlanChoiceResumer(const PlanChoiceResumer&) = delete;
    PlanChoiceResumer& operator=(const PlanChoiceResumer&) = delete;

    QFuture<Selection> future() { return m_promise.future(); }
    bool isResumed() const { return m_resumed; }

    // True when this call delivered the answer.
    bool resume(const Selection& selection)
    {
        if (m_resumed)
            return false;
        m_resumed = true;
        m_promise.addResult(selection);
        m_promise.finish();
        return true;
    }

private:
    QPromise<Selection> m_promise;
    bool m_resumed = false;
};
