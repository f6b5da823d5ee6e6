#pragma once

#include <QString>
#include <cstdint>

// The floor of one agent step: what any client must spend on its main thread to ask a
// model on 127.0.0.1 and keep a small file of the answer. One kept-alive HTTP round
// trip (libcurl, the client the application's HTTP layer uses) to a local server that
// answers at once, plus a small file written atomically (QSaveFile) in `folder`.
namespace StepFloor {

// The median CPU nanoseconds of the calling thread per round trip and write; -1 when the
// server could not be reached.
std::int64_t measure(const QString& folder, int rounds = 200);

} // namespace StepFloor
