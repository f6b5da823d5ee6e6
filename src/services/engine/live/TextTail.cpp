#include "services/engine/live/TextTail.h"

#include "platform/Text.h"

namespace {

// No character spans this many UTF-16 units, so a window of this many units per
// character always holds the last characters whole.
constexpr qsizetype kUnitsPerCharacterBound = 32;

} // namespace

namespace TextTail {

qint64 addedCharacters(const QString& text, const QString& piece)
{
    const QString tail = text.right(kUnitsPerCharacterBound);
    return Text::length(tail + piece) - Text::length(tail);
}

QString lastCharacters(const QString& text, qsizetype count)
{
    return Text::suffix(text.right(count * kUnitsPerCharacterBound), count);
}

} // namespace TextTail
