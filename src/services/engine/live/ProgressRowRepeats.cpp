#include "services/engine/live/ProgressRowRepeats.h"

#include <QRegularExpression>

namespace {

// How far back the repeat is looked for: enough for the rows a team of workers writes
// between two steps of one of them, few enough to cost next to nothing per row.
constexpr qsizetype kRowsLookedAt = 48;

const QString kTimes = QStringLiteral(" ×");

// The count a row's text ends with (1 when it has none), and the text before it.
std::pair<QString, qint64> splitCount(const QString& text)
{
    const qsizetype at = text.lastIndexOf(kTimes);
    if (at < 0)
        return {text, 1};
    bool ok = false;
    const qint64 count = QStringView(text).mid(at + kTimes.size()).toLongLong(&ok);
    if (!ok || count < 2)
        return {text, 1};
    return {text.left(at), count};
}

// What a row says, the step counters left out.
QString wordsOf(const QString& text)
{
    static const QRegularExpression stepCounter(QStringLiteral("Step \\d+/\\d+"));
    QString words = splitCount(text).first;
    words.replace(stepCounter, QStringLiteral("Step #/#"));
    return words;
}

} // namespace

namespace ProgressRowRepeats {

std::optional<qsizetype> repeatedRow(const QList<ChatMessage>& messages, const QString& text)
{
    const QString words = wordsOf(text);
    const qsizetype oldest = std::max<qsizetype>(0, messages.size() - kRowsLookedAt);
    for (qsizetype i = messages.size() - 1; i >= oldest; --i) {
        const ChatMessage& row = messages.at(i);
        // The user's request starts what is counted together.
        if (row.role == ChatMessageRole::user)
            return std::nullopt;
        if (row.role == ChatMessageRole::jobProgress && wordsOf(row.text) == words)
            return i;
    }
    return std::nullopt;
}

QString countedText(const QString& rowText, const QString& text)
{
    return splitCount(text).first + kTimes + QString::number(splitCount(rowText).second + 1);
}

} // namespace ProgressRowRepeats
