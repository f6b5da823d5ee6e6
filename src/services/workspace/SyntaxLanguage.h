#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The one list of source languages the workbench knows. Its `label` is how the whole
// application names the language of a piece of code (the code canvas's language text).
enum class SyntaxLanguage {
    swift,
    python,
    cpp,
    shell,
    html,
    css,
    javascript,
    arduino,
    yaml,
    json,
    markdown,
    plain,
};

// The language of a file by its lower-cased extension (the text after the last dot of
// the last path component); `plain` for an absent path, no extension or one not listed.
SyntaxLanguage syntaxLanguageFrom(const std::optional<QString>& path);

// The display text ("C++", "Plain Text", ...).
QString label(SyntaxLanguage language);

// The fixed keywords in the order they are coloured (case-sensitive); empty for the
// languages that have none.
const QStringList& keywords(SyntaxLanguage language);
