#pragma once

#include <QList>
#include <QString>

// One word of a shell command, as the shell would pass it after quote removal.
struct ShellWord {
    QString text;          // quotes and escapes removed; expansions kept as written
    QString raw;           // as written in the command
    bool expanded = false; // holds a parameter expansion, a command or process substitution,
                           // a glob or a brace list: what runs cannot be known from the text
};

// One simple command: its words and what feeds it.
struct ShellCommand {
    QList<ShellWord> words;
    QList<ShellWord> outputs; // targets of its output redirections
    bool pipedIn = false;     // its standard input is the output of the command before it
    bool pipedOut = false;    // its output goes to the command after it
    bool background = false;  // ended by a single "&"
    bool hasInlineInput = false;
    QString inlineInput;      // the here-document or here-string it reads
    QString function;         // the shell function whose body holds it, if any
};

struct ShellScript {
    // Every simple command in the order its end is read: those inside "$( )", backticks
    // and process substitutions come before the command whose word holds them.
    QList<ShellCommand> commands;
    // Substitutions nested deeper than the reader follows.
    bool tooDeep = false;
};

// Reads a command line the way a POSIX shell splits it into simple commands and words:
// quotes, backslash escapes, "$'…'", the separators ";", "&&", "||", "|", "&" and line
// breaks, subshells and braces, function definitions, redirections with here-documents,
// and "$( )", backticks and "<( )", whose contents are read as commands too. It neither
// expands nor runs anything. One pass over the text; a backtick body is read once more
// per nesting level, and nesting stops at `maxDepth`.
class ShellWordReader {
public:
    static ShellScript read(const QString& text, int maxDepth = 8);

private:
    ShellWordReader(const QString& text, int maxDepth, ShellScript& script);

    enum class Stop { End, Paren };

    void readList(Stop stop, int depth);
    bool readWord(ShellWord& word, int depth);
    void readDollar(ShellWord& word, bool inDoubleQuotes, int depth);
    void readBackticks(ShellWord& word, int depth);
    void readSubstitution(ShellWord& word, int depth);
    void readRedirection(ShellCommand& command, int depth);
    void readHereDocuments();
    void finish(ShellCommand& command);
    void skipBalanced(QChar open, QChar close);
    QString currentFunction() const;

    struct PendingHereDocument {
        QString delimiter;
        bool stripTabs = false;
        qsizetype command = -1;               // its index in the script once read
        const ShellCommand* owner = nullptr; // the command being read that takes it
    };

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_maxDepth;
    ShellScript& m_script;
    QList<PendingHereDocument> m_hereDocuments;
    QList<QString> m_braces;          // open "{" groups: the function each one is the body of
    QString m_definedFunction;        // a "name ()" or "function name" awaiting its body
};
