/*
 * Turns a folder name into a port's two names: an identifier filtered by code point and
 * capitalised by grapheme, and a title that is only trimmed, so inner spaces and punctuation
 * survive.
 */
#include "services/distribution/WindowsPortNames.h"

#include "platform/Text.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace WindowsPortNames {

QString sanitizeIdentifier(const QString& text)
{
    QString joined;
    joined.reserve(text.size());
    // Whole code points keep surrogate pairs together; "my app-2" becomes "myapp2" here and
    // "Myapp2" on return.
    for (const char32_t codePoint : QStringView(text).toUcs4()) {
        if (Text::isLetterMarkOrNumber(codePoint))
            joined += QString::fromUcs4(&codePoint, 1);
    }
    if (joined.isEmpty())
        return QStringLiteral("DuziveWindows");
    // The first user-perceived character is upper-cased as a whole ("ß" becomes "SS").
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, joined);
    const qsizetype firstEnd = graphemes.toNextBoundary();
    const qsizetype cut = firstEnd > 0 ? firstEnd : 1;
    return joined.left(cut).toUpper() + joined.mid(cut);
}

QString sanitizeDisplayName(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    return trimmed.isEmpty() ? QStringLiteral("DUZIVE Windows") : trimmed;
}

} // namespace WindowsPortNames
