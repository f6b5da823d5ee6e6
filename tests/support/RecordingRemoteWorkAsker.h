#pragma once

#include "services/foundation/RemoteWorkConfirmation.h"

#include <atomic>
#include <memory>

// A remote-work question that is shown and never answered, as by a user who walked away:
// it counts the questions and the ones withdrawn (closed unanswered).
class RecordingRemoteWorkAsker final : public RemoteWorkConfirmation::Asker {
public:
    std::atomic_int asked{0};

    int withdrawn() const { return *m_withdrawn; }

    void ask(const QString&, const QString&, RemoteWorkConfirmation::Reply,
             std::shared_ptr<RemoteWorkConfirmation::OpenQuestion> question) override
    {
        ++asked;
        // The count outlives this asker: a withdrawal may arrive after its test ended.
        question->onWithdrawn([count = m_withdrawn] { ++*count; });
    }

private:
    std::shared_ptr<std::atomic_int> m_withdrawn = std::make_shared<std::atomic_int>(0);
};
