#pragma once

#include <QString>

// Keyword tests on a lower-cased build request: which template family it names and
// whether it asks for an ambitious product. Pure substring tests, so request
// understanding, project naming, project generation and research all share them.
namespace BuildRequestKeywords {

// An antivirus or security app: one of the security phrases, "virus" with "scan",
// "protect" or "app", or "security" with "app".
bool looksLikeSecurityAntivirusKeyword(const QString& lower);
// One app that combines at least two feature families (browser, security, calculator,
// torrent, onion routing, recording, chat app).
bool looksLikeMultiFeatureBuildRequest(const QString& lower);
// Such a combination that also wants a browser: no calculator project.
bool looksLikeBrowserSecurityCalculatorCombo(const QString& lower);

// A build or create request for an ambitious product (professional grade, a browser
// like the big ones, a game or 3D engine, an IDE, a security suite, torrent or onion
// routing): research comes first.
bool looksLikeAmbitiousBuildRequest(const QString& lower);

} // namespace BuildRequestKeywords
