#pragma once

#include <QString>

namespace SmokeTestProtocol {
struct AuditResult;
}

// The feature checklist the implementation gate hands back to the agent.
namespace ImplementationMandate {

// The feature checklist of a task, from the words of its text (never empty). The
// audit does not change it.
QString implementationMandate(const QString& task, const SmokeTestProtocol::AuditResult& audit);

} // namespace ImplementationMandate
