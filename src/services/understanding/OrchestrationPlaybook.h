#pragma once

#include <QString>

// The program's own release and end-to-end workflow, as seen from a typed request.
// Every test reads the request in lower case.
namespace OrchestrationPlaybook {

// Any request about orchestrating the program's release, smoke or end-to-end runs.
bool looksLikeOrchestrationRequest(const QString& lower);
bool looksLikeSmokeOrchestration(const QString& lower);
bool looksLikeFullDeploy(const QString& lower);
bool looksLikeCreateE2EScript(const QString& lower);

} // namespace OrchestrationPlaybook
