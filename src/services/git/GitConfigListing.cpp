/*
 * Cuts a NUL-separated git configuration listing into entries with one forward pass, and reads the
 * file path out of an entry's origin.
 */
#include "services/git/GitConfigListing.h"

namespace GitConfigListing {

QList<Entry> parse(const QString& listing)
{
    // Each entry is "scope\0origin\0key\nvalue\0", or "scope\0origin\0key\0" for a key
    // without a value.
    QList<Entry> entries;
    qsizetype at = 0;
    // Moves `at` past the NUL it finds; without one it leaves `at` alone and returns false, which
    // ends the parse.
    const auto field = [&listing, &at](QString& into) {
        const qsizetype end = listing.indexOf(QChar(0), at);
        if (end < 0)
            return false;
        into = listing.mid(at, end - at);
        at = end + 1;
        return true;
    };
    while (at < listing.size()) {
        Entry entry;
        QString keyAndValue;
        if (!field(entry.scope) || !field(entry.origin) || !field(keyAndValue))
            break;
        // Only the first line feed separates key and value, because a value may hold line feeds
        // itself.
        const qsizetype lineFeed = keyAndValue.indexOf(QLatin1Char('\n'));
        entry.key = lineFeed < 0 ? keyAndValue : keyAndValue.left(lineFeed);
        if (lineFeed >= 0)
            entry.value = keyAndValue.mid(lineFeed + 1);
        entries.append(std::move(entry));
    }
    return entries;
}

QString originFile(const Entry& entry)
{
    static const QString prefix = QStringLiteral("file:");
    return entry.origin.startsWith(prefix) ? entry.origin.mid(prefix.size()) : QString();
}

} // namespace GitConfigListing
