#pragma once

#include <QString>
#include <functional>

// Keyword tests that belong to areas above request understanding (project generation,
// research). Those areas install them at start-up; a test not installed answers false,
// so the rules fall through to their next step.
namespace UnderstandingHooks {

using TextTest = std::function<bool(const QString&)>;

struct Tests {
    TextTest looksLikeSecurityAntivirusKeyword; // ProjectScaffolder
    TextTest looksLikeMultiFeatureBuildRequest; // ProjectScaffolder
    TextTest looksLikeAmbitiousBuildRequest;    // ResearchEngine
};

// Installed once before the first request; read from any thread afterwards.
Tests& tests();

bool looksLikeSecurityAntivirusKeyword(const QString& text);
bool looksLikeMultiFeatureBuildRequest(const QString& text);
bool looksLikeAmbitiousBuildRequest(const QString& text);

} // namespace UnderstandingHooks
