#pragma once

#include <QJsonValue>
#include <QStringView>
#include <optional>

// Python literals as local models write them where JSON was asked for: texts in single
// or double quotes (triple quotes and the r prefix too) with Python's escapes, ints,
// floats, True/False/None, lists, tuples and dicts with trailing commas. JSON's
// true/false/null are taken as well, since models mix the two. Dicts become objects
// (their keys must be texts), lists and tuples arrays.
//
// Every reader runs in one pass over what it reads and stops at the first character
// that cannot continue a literal; nesting deeper than a fixed limit is refused, so that
// hostile text cannot exhaust the stack.
namespace PythonLiteral {

// The first position from `at` that is neither white space nor inside a comment.
qsizetype skipSpace(QStringView text, qsizetype at);

// The end of the Python identifier starting at `at` (ASCII letters, digits and "_", not
// starting with a digit), or `at` when none starts there.
qsizetype identifierEnd(QStringView text, qsizetype at);

// The literal starting at `at`, white space before it skipped; on success `at` is moved
// past it, else it is left alone.
std::optional<QJsonValue> read(QStringView text, qsizetype& at);

// The text when it is exactly one literal, white space around it aside.
std::optional<QJsonValue> readWhole(QStringView text);

} // namespace PythonLiteral
