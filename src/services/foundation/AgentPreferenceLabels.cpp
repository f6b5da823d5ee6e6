/*
 * Turns a queue or run mode into fixed English text through two stateless overloads, chosen by the
 * enum's type.
 */
#include "services/foundation/AgentPreferenceLabels.h"

namespace AgentPreferenceLabels {

QString label(QueueSendMode mode)
{
    // With no default case, compilers that check enum switches can warn when a new mode lacks a
    // label.
    switch (mode) {
    case QueueSendMode::afterCurrent:
        return QStringLiteral("Send after current message");
    case QueueSendMode::multitask:
        break;
    }
    return QStringLiteral("Start multitasking (parallel jobs)");
}

QString label(AgentRunMode mode)
{
    switch (mode) {
    case AgentRunMode::ask:
        return QStringLiteral("Ask before tools");
    case AgentRunMode::runEverything:
        break;
    }
    // Also reached by a value outside the enum, such as a bad cast, so every path returns text.
    return QStringLiteral("Run Everything (auto tools)");
}

} // namespace AgentPreferenceLabels
