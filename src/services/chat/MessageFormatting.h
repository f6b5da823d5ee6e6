#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

// Pure text functions that prepare an agent's message for display: the reply without
// the tool-call JSON a model wrote into it, and the reply cut into prose and code at its
// code fences. Nothing here renders Markdown. Safe on any thread.
//
// Character rules follow what the user sees: "\r\n" is one character and is no line
// feed, so "line feed characters" below are lone U+000A; "every line feed" means every
// U+000A code unit, which leaves the carriage return of a pair on the line before.
namespace MessageFormatting {

struct Segment {
    QUuid id;          // new for every segment made
    bool isCode = false;
    QString language;  // the fence line's text after the backticks; empty for prose
    QString content;
};

} // namespace MessageFormatting

// A reply of many fences makes many segments: their list grows by moving bytes.
Q_DECLARE_TYPEINFO(MessageFormatting::Segment, Q_RELOCATABLE_TYPE);

namespace MessageFormatting {

// The segments of `text` in reading order; an empty text gives none.
QList<Segment> segments(const QString& text);
// The same segments handed to `take` one by one, for a caller that keeps them in a form
// of its own instead of a list of its own.
void forEachSegment(const QString& text, const std::function<void(Segment&&)>& take);
// At least as many as `text` has segments, and at most one more than a third of its
// length: room to reserve for them.
qsizetype segmentBound(const QString& text);

// `text` without the tool-call JSON of declared tools, trimmed of white space and line
// breaks. JSON that names no tool stays: it is what the model answered.
QString stripToolJSON(const QString& text);
// Whether `text` holds a call of a declared tool.
bool holdsToolCall(const QString& text);

// The fence's language text (trimmed of spaces and tabs) when it holds a "/" or a ".",
// else none.
std::optional<QString> inferPath(const QString& language);

// The pieces of `text` between line feed characters, empty pieces dropped.
QStringList nonEmptyLines(const QString& text);
// nonEmptyLines(text).size() >= count, without making the pieces.
bool hasNonEmptyLines(const QString& text, qsizetype count);

} // namespace MessageFormatting
