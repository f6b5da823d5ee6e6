#pragma once

#include <QList>
#include <QString>

// The strong emphasis of an agent's prose: "**words**" shown as bold words without the
// asterisks. Only pairs on one line whose words neither begin nor end with white space
// count; every other asterisk (arithmetic, globs, "** BUILD SUCCEEDED **") stays as
// typed. Linear in the text's size. Safe on any thread.
namespace InlineEmphasis {

struct Run {
    QString text;
    bool bold = false;

    bool operator==(const Run&) const = default;
};

// The text cut into plain and bold runs, in reading order; adjacent plain text is one run.
QList<Run> runs(const QString& text);

} // namespace InlineEmphasis
