#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// DUZIVE's own chat texts mark emphasis the Markdown way: "**bold**", "*italic*" or
// "_italic_", and "`code`". This cuts such a text into runs, each with the style its
// marks ask for and the marks themselves removed. Only those inline marks are read
// (no links, images, HTML or blocks), a span never crosses a line end and never nests,
// and a mark that does not close on its line stays as typed. One pass: linear in the
// length of the text.
namespace InlineMarks {

enum class Style { plain, bold, italic, code };

struct Run {
    Style style = Style::plain;
    QString text;

    bool operator==(const Run&) const = default;
};

QList<Run> runs(QStringView text);

} // namespace InlineMarks
