#pragma once

#include <QString>
#include <optional>

// Repairs common misspellings in a typed request before anything else reads it: a
// word table with letter case kept, then the job parser's prompt normaliser.
namespace UserInputCorrector {

struct Result {
    QString corrected;                   // what the caller goes on with
    std::optional<QString> confirmation; // for the user, only when more than letter case changed
};

// Blank input gives the empty text and no confirmation.
Result process(const QString& text);

} // namespace UserInputCorrector
