#pragma once

#include <QString>
#include <optional>

// Reads the shape of a large request: how many items it asks for.
namespace TaskOrchestrator {

// The number in the first "<digits> <unit>" of the text, where the unit is pdf, file(s),
// page(s) or item(s) (the caller passes the text lower-cased); none when there is no such
// phrase or the number does not fit 64 bits.
std::optional<qint64> extractBatchCount(const QString& text);

} // namespace TaskOrchestrator
