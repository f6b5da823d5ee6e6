#include "services/workspace/SyntaxLanguage.h"

#include <QList>

namespace {

struct LanguageEntry {
    SyntaxLanguage language;
    QString label;
    QStringList extensions;
};

// In the order extensions are matched.
const QList<LanguageEntry>& languages()
{
    static const QList<LanguageEntry> table{
        {SyntaxLanguage::swift, QStringLiteral("Swift"), {"swift"}},
        {SyntaxLanguage::python, QStringLiteral("Python"), {"py"}},
        {SyntaxLanguage::cpp, QStringLiteral("C++"), {"cpp", "cc", "c", "h", "hpp"}},
        {SyntaxLanguage::shell, QStringLiteral("Shell"), {"sh", "bash", "zsh"}},
        {SyntaxLanguage::html, QStringLiteral("HTML"), {"html", "htm"}},
        {SyntaxLanguage::css, QStringLiteral("CSS"), {"css"}},
        {SyntaxLanguage::javascript, QStringLiteral("JavaScript"), {"js", "ts"}},
        {SyntaxLanguage::arduino, QStringLiteral("Arduino"), {"ino"}},
        {SyntaxLanguage::yaml, QStringLiteral("YAML"), {"yml", "yaml"}},
        {SyntaxLanguage::json, QStringLiteral("JSON"), {"json"}},
        {SyntaxLanguage::markdown, QStringLiteral("Markdown"), {"md"}},
        {SyntaxLanguage::plain, QStringLiteral("Plain Text"), {}},
    };
    return table;
}

QString fileNameOf(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString pathExtension(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

SyntaxLanguage syntaxLanguageFrom(const std::optional<QString>& path)
{
    if (!path)
        return SyntaxLanguage::plain;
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
    for (const LanguageEntry& entry : languages()) {
        if (entry.language == language)
            return entry.label;
    }
    return QStringLiteral("Plain Text");
}

const QStringList& keywords(SyntaxLanguage language)
{
    static const QStringList none;
    static const QStringList swift{"import", "struct", "class", "func", "var",
                                   "let", "if", "else", "return", "true",
                                   "false", "nil", "private", "public", "static"};
    static const QStringList python{"def", "class", "import", "from", "return",
                                    "if", "else", "elif", "True", "False",
                                    "None", "async", "await"};
    static const QStringList cpp{"int", "void", "return", "include", "class",
                                 "struct", "public", "private", "const", "std"};
    static const QStringList shell{"if", "then", "fi", "else", "for", "do",
                                   "done", "function", "echo", "exit", "set"};
    static const QStringList html{"html", "head", "body", "div", "script", "style", "link", "meta"};
    static const QStringList arduino{"void", "int", "setup", "loop", "include", "Serial", "delay", "const"};
    switch (language) {
    case SyntaxLanguage::swift:
        return swift;
    case SyntaxLanguage::python:
        return python;
    case SyntaxLanguage::cpp:
        return cpp;
    case SyntaxLanguage::shell:
        return shell;
    case SyntaxLanguage::html:
        return html;
    case SyntaxLanguage::arduino:
        return arduino;
    case SyntaxLanguage::css:
    case SyntaxLanguage::javascript:
    case SyntaxLanguage::yaml:
    case SyntaxLanguage::json:
    case SyntaxLanguage::markdown:
    case SyntaxLanguage::plain:
        break;
    }
    return none;
}
