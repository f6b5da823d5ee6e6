/*
 * Forwards each keyword test to the function installed in one shared table.
 */
#include "services/understanding/UnderstandingHooks.h"

namespace UnderstandingHooks {

namespace {
// The first check matters: calling an empty std::function throws std::bad_function_call.
bool ask(const TextTest& test, const QString& text) { return test && test(text); }
} // namespace

Tests& tests()
{
    // Built on the first call and shared by all callers; no lock guards later changes.
    static Tests installed;
    return installed;
}

bool looksLikeSecurityAntivirusKeyword(const QString& text) { return ask(tests().looksLikeSecurityAntivirusKeyword, text); }
bool looksLikeMultiFeatureBuildRequest(const QString& text) { return ask(tests().looksLikeMultiFeatureBuildRequest, text); }
bool looksLikeAmbitiousBuildRequest(const QString& text) { return ask(tests().looksLikeAmbitiousBuildRequest, text); }

} // namespace UnderstandingHooks
