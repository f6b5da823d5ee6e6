/*
 * Maps file paths to languages, and languages to their label and keywords, all from one constant
 * table. A path is cut to its last component, then to its lower-cased extension, which is looked
 * up row by row; label() and keywords() search the same rows by enumerator. Whatever finds no row
 * falls back to plain text.
 */
#include "services/workspace/SyntaxLanguage.h"

#include <QList>

namespace {

struct LanguageEntry {
    SyntaxLanguage language;
    QString label;
    QStringList extensions;
    // Coloured in this order (case-sensitive).
    QStringList keywords;
};

// In the order extensions are matched.
const QList<LanguageEntry>& languages()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The plain text row must remain last, because entryOf() falls back to the last row.
    static const QList<LanguageEntry> table{
        {SyntaxLanguage::swift, QStringLiteral("Swift"), {"swift"},
         {"import", "struct", "class", "func", "var", "let", "if", "else", "return", "true", "false", "nil",
          "private", "public", "static"}},
        {SyntaxLanguage::python, QStringLiteral("Python"), {"py"},
         {"def", "class", "import", "from", "return", "if", "else", "elif", "True", "False", "None", "async",
          "await"}},
        {SyntaxLanguage::cpp, QStringLiteral("C++"), {"cpp", "cc", "c", "h", "hpp"},
         {"int", "void", "return", "include", "class", "struct", "public", "private", "const", "std"}},
        {SyntaxLanguage::shell, QStringLiteral("Shell"), {"sh", "bash", "zsh"},
         {"if", "then", "fi", "else", "for", "do", "done", "function", "echo", "exit", "set"}},
        {SyntaxLanguage::html, QStringLiteral("HTML"), {"html", "htm"},
         {"html", "head", "body", "div", "script", "style", "link", "meta"}},
        {SyntaxLanguage::css, QStringLiteral("CSS"), {"css"}, {}},
        {SyntaxLanguage::javascript, QStringLiteral("JavaScript"), {"js", "ts"}, {}},
        {SyntaxLanguage::arduino, QStringLiteral("Arduino"), {"ino"},
         {"void", "int", "setup", "loop", "include", "Serial", "delay", "const"}},
        {SyntaxLanguage::yaml, QStringLiteral("YAML"), {"yml", "yaml"}, {}},
        {SyntaxLanguage::json, QStringLiteral("JSON"), {"json"}, {}},
        {SyntaxLanguage::markdown, QStringLiteral("Markdown"), {"md"}, {}},
        {SyntaxLanguage::plain, QStringLiteral("Plain Text"), {}, {}},
    };
    return table;
}

// The table's entry of `language`; the last, plain text, for none listed.
const LanguageEntry& entryOf(SyntaxLanguage language)
{
    for (const LanguageEntry& entry : languages()) {
        if (entry.language == language)
            return entry;
    }
    return languages().last();
}

QString fileNameOf(QString path)
{
    // Trailing slashes go first, so "src/main.cpp/" still gives "main.cpp"; the size test leaves a
    // lone "/" as it is.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // Without a slash lastIndexOf() returns -1, so the cut starts at 0 and keeps the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString pathExtension(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the part after the last dot counts: "a.tar.gz" gives "gz", ".py" gives "py", and
    // "name." gives an empty text.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

SyntaxLanguage syntaxLanguageFrom(const std::optional<QString>& path)
{
    if (!path)
        return SyntaxLanguage::plain;
    // The table lists extensions in lower case and contains() is case-sensitive, so "MAIN.CPP" is
    // found only after this step.
    const QString extension = pathExtension(*path).toLower();
    if (extension.isEmpty())
        return SyntaxLanguage::plain;
    for (const LanguageEntry& entry : languages()) {
        if (entry.extensions.contains(extension))
            return entry.language;
    }
    return SyntaxLanguage::plain;
}

QString label(SyntaxLanguage language)
{
    return entryOf(language).label;
}

// The reference points into the static table, so callers may keep it without copying.
const QStringList& keywords(SyntaxLanguage language)
{
    return entryOf(language).keywords;
}
