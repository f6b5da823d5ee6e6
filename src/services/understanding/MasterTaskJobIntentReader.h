#pragma once

#include "services/jobs/JobIntentReader.h"

// The job parser's intent, read from MasterTaskIntent::resolve.
class MasterTaskJobIntentReader final : public JobIntentReader {
public:
    ParsedUserJob::IntentKind intentOf(const QString& text, const std::optional<QString>& projectRoot) const override;
};
