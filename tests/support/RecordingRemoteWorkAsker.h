#pragma once

#include "services/foundation/RemoteWorkConfirmation.h"

#include <atomic>

// A remote-work question that is shown and never answered, as by a user who walked away:
// it only counts the questions.
class RecordingRemoteWorkAsker final : public RemoteWorkConfirmation::Asker {
public:
    std::atomic_int asked{0};

    void ask(const QString&, const QString&, RemoteWorkConfirmation::Reply) override { ++asked; }
};
