#pragma once

#include <QString>

// Research before an ambitious build (the keyword test that decides it).
namespace ResearchEngine {

// A build or create request for an ambitious product (professional grade, a browser
// like the big ones, a game or 3D engine, an IDE, a security suite, torrent or onion
// routing). Substring tests on the lower-cased request.
bool looksLikeAmbitiousBuildRequest(const QString& lower);

} // namespace ResearchEngine
