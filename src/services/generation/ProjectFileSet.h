#pragma once

#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

// One file of a generated project: its path relative to the project folder ("/"-separated,
// sub-folders allowed) and its whole text.
struct ProjectFile {
    QString path;
    QString content;
    bool operator==(const ProjectFile&) const = default;
};

// The form in which every generator and template hands its files to the scaffolder, which
// writes them in this order.
using ProjectFileSet = QList<ProjectFile>;

// A template text with each placeholder replaced by its value. Placeholders are plain
// markers such as "__NAME__", so the templates may hold "%" and braces freely.
QString fillTemplate(const char* utf8Template, std::initializer_list<std::pair<const char*, QString>> values);

// `text` for the inside of a double-quoted string literal of Swift, Python, C++ or
// JavaScript: backslashes, double quotes and line feeds escaped, carriage returns dropped.
QString escapedForDoubleQuotes(const QString& text);
// `text` as a whole double-quoted literal of those languages.
QString doubleQuoted(const QString& text);
