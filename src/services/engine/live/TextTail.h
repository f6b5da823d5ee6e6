#pragma once

#include <QString>

// Character counts at the end of a growing text, reading only its end, so that a text
// appended to piece by piece costs linear time in its size.
namespace TextTail {

// How many characters `piece` adds to a text ending in `text`: a piece that begins with
// a combining mark, or "\n" after "\r", extends the text's last character instead of
// adding one.
qint64 addedCharacters(const QString& text, const QString& piece);

// The last `count` characters of `text`.
QString lastCharacters(const QString& text, qsizetype count);

} // namespace TextTail
