#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Tells proper project names from command words and prompt fragments.
namespace ProjectNameSanitizer {

// Command words in reduced form (lower-case letters and digits only); never project
// names.
const QSet<QString>& commandOnlyNames();

// The name reduced to a-z and 0-9 is empty, a command word, or a short "run…" or
// "launch…" word ("Run It!", "runner12", "launchpad2").
bool isCommandOnlyName(const QString& name);

// A build or create request for an Apple app (substring tests on lower-cased text).
bool looksLikeNewAppBuildRequest(const QString& lower);
// "BusinessCalculator", "BusinessCal" or "AdvancedCalculator" for a calculator request,
// else none.
std::optional<QString> calculatorFolderName(const QString& prompt);

// Project generation's test for a multi-feature request that also wants a browser
// (no calculator project then). Generation sits above projects, so it is installed at
// start-up, before the first request; until then it answers false.
void setBrowserSecurityCalculatorComboTest(std::function<bool(const QString& lower)> test);

} // namespace ProjectNameSanitizer
