/*
 * Lets a test fix the intent through the public `kind`, whatever the request text or the optional
 * argument.
 */
#pragma once

#include "services/jobs/JobIntentReader.h"

// Reads every request as `kind`.
class FakeJobIntentReader final : public JobIntentReader {
public:
    ParsedUserJob::IntentKind kind = ParsedUserJob::IntentKind::genericAction;

    ParsedUserJob::IntentKind intentOf(const QString&, const std::optional<QString>&) const override { return kind; }
};
