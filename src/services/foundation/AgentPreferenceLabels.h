#pragma once

#include "services/foundation/StudioPreferences.h"

#include <QString>

// The words the user reads for the queue and run modes: the agents page's pickers and
// the self-test's preferences row say them alike.
namespace AgentPreferenceLabels {

QString label(QueueSendMode mode);
QString label(AgentRunMode mode);

} // namespace AgentPreferenceLabels
