#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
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

// The segments of `text` in reading order; an empty text gives none.
QList<Segment> segments(const QString& text);

// `text` without tool-call JSON, trimmed of white space and line breaks.
QString stripToolJSON(const QString& text);

// The fence's language text (trimmed of spaces and tabs) when it holds a "/" or a ".",
// else none.
std::optional<QString> inferPath(const QString& language);

// The pieces of `text` between line feed characters, empty pieces dropped.
QStringList nonEmptyLines(const QString& text);
// nonEmptyLines(text).size() >= count, without making the pieces.
bool hasNonEmptyLines(const QString& text, qsizetype count);

} // namespace MessageFormatting
