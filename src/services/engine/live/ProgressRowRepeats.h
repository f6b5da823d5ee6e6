#pragma once

#include "models/ChatMessage.h"

#include <QList>
#include <QString>
#include <optional>

// A progress row that says again what a row of the same request says (the same words, or
// the same model call at the next step) is kept once with a count, so a long run or a team
// of workers leaves a few rows in the chat and its saved copy, not one per step.
namespace ProgressRowRepeats {

// The newest progress row since the user's last request (among the newest rows) whose
// words `text` repeats; none when it says something new.
std::optional<qsizetype> repeatedRow(const QList<ChatMessage>& messages, const QString& text);

// The row's text after one more repeat: the newest words with the count of times shown,
// "Step 9/64 — calling model (M) ×3".
QString countedText(const QString& rowText, const QString& text);

} // namespace ProgressRowRepeats
