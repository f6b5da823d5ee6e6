/*
 * Splits shell command text into a flat list of commands, one character at a time, without running
 * or expanding anything. Control starts in read(), and readList() cuts the text into commands
 * while readWord(), readRedirection() and the substitution readers take the pieces it meets. They
 * share one cursor, m_pos, and each leaves it just past what it consumed. Commands inside
 * parentheses, "$( )" and backticks go into the same list as the outer ones, one depth level
 * lower. They land there ahead of the command that contains them, since that one is finished
 * later: "rm $(ls)" yields ls, then rm.
 */
#include "services/foundation/ShellWordReader.h"

// Named inside the anonymous namespace: sources are compiled in batches.
namespace {
namespace ShellChars {

// Newline is left out on purpose: it ends a command and triggers the reading of here-document
// bodies. A carriage return counts as blank, so text with CRLF line ends does not get a stray
// character in its last word.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

// Characters that end an unquoted word.
bool endsWord(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\t': case '\r': case '\n': case ';': case '&': case '|': case '(': case ')': case '<': case '>':
        return true;
    default:
        return false;
    }
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// Gives 0 to 15, or -1 for anything that is not a hexadecimal digit, which readDollar() uses to
// stop reading a character code.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace ShellChars
} // namespace


ShellScript ShellWordReader::read(const QString& text, int maxDepth)
{
    ShellScript script;
    ShellWordReader reader(text, maxDepth, script);
    reader.readList(Stop::End, 0);
    return script;
}

ShellWordReader::ShellWordReader(const QString& text, int maxDepth, ShellScript& script)
    : m_text(text), m_maxDepth(maxDepth), m_script(script)
{
}

// Reads commands until the end of the text or, with Stop::Paren, until just past the closing
// parenthesis. Nested calls continue on the same cursor but have their own current command and
// pipe state. Under Stop::End a stray ")" just ends the command and reading goes on, so the text
// after it is still seen.
void ShellWordReader::readList(Stop stop, int depth)
{
    const qsizetype n = m_text.size();
    ShellCommand current;
    bool pipedIn = false;
    const auto close = [&](bool pipeNext, bool background) {
        // Nothing gathered means no command, and the early return keeps pipedIn as it was. In "a
        // |" followed by a newline and "b", the newline closes nothing and b still counts as piped
        // into. A bare "> file" has an output and is therefore kept as a command without words.
        if (current.words.isEmpty() && current.outputs.isEmpty() && !current.hasInlineInput)
            return;
        current.pipedIn = pipedIn;
        current.pipedOut = pipeNext;
        current.background = background;
        finish(current);
        pipedIn = pipeNext;
        current = ShellCommand{};
    };
    const auto peek = [&](qsizetype offset) { return m_pos + offset < n ? m_text.at(m_pos + offset) : QChar(); };

    while (m_pos < n) {
        const QChar c = m_text.at(m_pos);
        if (ShellChars::isBlank(c)) {
            ++m_pos;
        } else if (c == u'\n') {
            // The command has to be closed before the here-documents are read, because closing it
            // gives it the index under which the body is stored.
            close(false, false);
            ++m_pos;
            readHereDocuments();
        } else if (c == u'#') {
            // Reached only where a word could start, so "a#b" stays one word. The newline is left
            // in place for its own branch, which still has here-documents to collect.
            while (m_pos < n && m_text.at(m_pos) != u'\n')
                ++m_pos;
        } else if (c == u';') {
            close(false, false);
            ++m_pos;
            // Takes the second character of ";;" and ";&", the ends of a case branch.
            if (peek(0) == u';' || peek(0) == u'&')
                ++m_pos;
        } else if (c == u'&') {
            if (peek(1) == u'&') {
                close(false, false);
                m_pos += 2;
            } else if (peek(1) == u'>') {
                ++m_pos; // "&>" and "&>>" redirect both outputs
                readRedirection(current, depth);
            } else {
                close(false, true);
                ++m_pos;
            }
        } else if (c == u'|') {
            if (peek(1) == u'|') {
                close(false, false);
                m_pos += 2;
            } else {
                m_pos += peek(1) == u'&' ? 2 : 1;
                close(true, false);
            }
        } else if (c == u'(') {
            qsizetype next = m_pos + 1;
            while (next < n && ShellChars::isBlank(m_text.at(next)))
                ++next;
            // "name()" has exactly one word before the parentheses. After "function name" the
            // words are already cleared and the name waits in m_definedFunction, hence the second
            // condition. Anything else in parentheses is a subshell.
            const bool definition = next < n && m_text.at(next) == u')'
                && (current.words.size() == 1 || (current.words.isEmpty() && !m_definedFunction.isEmpty()));
            if (definition) {
                // The name is held until the opening brace moves it to m_braces, and the words are
                // dropped so that the definition is not listed as a command.
                if (!current.words.isEmpty())
                    m_definedFunction = current.words.constFirst().text;
                current.words.clear();
                m_pos = next + 1;
            } else {
                close(false, false);
                if (depth + 1 > m_maxDepth) {
                    m_script.tooDeep = true;
                    skipBalanced(u'(', u')');
                } else {
                    ++m_pos;
                    readList(Stop::Paren, depth + 1);
                }
            }
        } else if (c == u')') {
            close(false, false);
            ++m_pos;
            if (stop == Stop::Paren)
                return;
        } else if ((c == u'<' || c == u'>') && peek(1) != u'(') {
            readRedirection(current, depth);
        } else {
            // Looks past the digits without moving the cursor, so "7z" is still read as a word,
            // while in "2>log" the 2 is dropped instead of becoming an argument.
            if (c.isDigit()) {
                qsizetype after = m_pos;
                while (after < n && m_text.at(after).isDigit())
                    ++after;
                if (after < n && (m_text.at(after) == u'<' || m_text.at(after) == u'>')
                    && !(after + 1 < n && m_text.at(after + 1) == u'(')) {
                    m_pos = after; // a file-descriptor number before a redirection
                    readRedirection(current, depth);
                    continue;
                }
            }
            ShellWord word;
            // False means the cursor did not move; stepping over the character keeps the loop from
            // standing still.
            if (!readWord(word, depth)) {
                ++m_pos;
                continue;
            }
            // Compares raw, not text, so a quoted "{" remains an ordinary word. A plain group
            // pushes an empty name, which keeps each "}" paired with its own "{". Clearing
            // m_definedFunction stops a later group from taking the same name.
            if (current.words.isEmpty() && word.raw == QLatin1String("{")) {
                m_braces.append(m_definedFunction);
                m_definedFunction.clear();
                continue;
            }
            if (current.words.isEmpty() && word.raw == QLatin1String("}")) {
                if (!m_braces.isEmpty())
                    m_braces.removeLast();
                continue;
            }
            current.words.append(word);
            // In "function f {" both words are removed once the name is known, so the brace is
            // again first in its command and is recognized.
            if (current.words.size() == 2 && current.words.constFirst().raw == QLatin1String("function")) {
                m_definedFunction = word.text;
                current.words.clear();
            }
        }
    }
    // The last command may have no separator after it, and an unclosed parenthesis ends here too.
    close(false, false);
}

// Collects one word in two forms: raw is the source spelling, text is the word with quotes and
// escapes resolved. For r\m raw keeps the backslash while text is "rm". The word is marked
// expanded when the shell would replace part of it, so that text is not what runs. Returns whether
// anything was consumed, so an empty pair of quotes is a real word with empty text.
bool ShellWordReader::readWord(ShellWord& word, int depth)
{
    const qsizetype n = m_text.size();
    const qsizetype start = m_pos;
    bool braceOpen = false;
    while (m_pos < n) {
        const QChar c = m_text.at(m_pos);
        if ((c == u'<' || c == u'>') && m_pos + 1 < n && m_text.at(m_pos + 1) == u'(' && m_pos == start) {
            // "<( )" / ">( )": a file name the shell makes up for a command's output.
            const qsizetype open = m_pos;
            ++m_pos;
            readSubstitution(word, depth);
            word.text += QStringView(m_text).mid(open, m_pos - open);
            continue;
        }
        if (ShellChars::endsWord(c))
            break;
        switch (c.unicode()) {
        case '\\':
            // A backslash before a newline joins the lines and adds nothing. At the very end of
            // the text the step of two overshoots, which the qMin after the loop corrects.
            if (m_pos + 1 < n && m_text.at(m_pos + 1) != u'\n')
                word.text += m_text.at(m_pos + 1);
            m_pos += 2;
            break;
        case '\'': {
            // No character is special between single quotes. Without a closing quote the rest of
            // the text belongs to the word.
            const qsizetype end = m_text.indexOf(u'\'', m_pos + 1);
            const qsizetype stop = end < 0 ? n : end;
            word.text += m_text.mid(m_pos + 1, stop - m_pos - 1);
            m_pos = stop + 1;
            break;
        }
        case '"':
            ++m_pos;
            while (m_pos < n && m_text.at(m_pos) != u'"') {
                const QChar q = m_text.at(m_pos);
                if (q == u'\\' && m_pos + 1 < n) {
                    const QChar escaped = m_text.at(m_pos + 1);
                    // Inside double quotes a backslash escapes just these characters and the
                    // newline; before any other it stays, so "\d" keeps both characters. "*" and
                    // "?" are plain text here and do not mark the word as expanded.
                    if (escaped == u'$' || escaped == u'`' || escaped == u'"' || escaped == u'\\')
                        word.text += escaped;
                    else if (escaped != u'\n')
                        word.text += QStringView(m_text).mid(m_pos, 2);
                    m_pos += 2;
                } else if (q == u'$') {
                    readDollar(word, true, depth);
                } else if (q == u'`') {
                    readBackticks(word, depth);
                } else {
                    word.text += q;
                    ++m_pos;
                }
            }
            ++m_pos;
            break;
        case '$':
            readDollar(word, false, depth);
            break;
        case '`':
            readBackticks(word, depth);
            break;
        case '*':
        case '?':
            word.expanded = true;
            word.text += c;
            ++m_pos;
            break;
        case '{':
            braceOpen = true;
            word.text += c;
            ++m_pos;
            break;
        case ',':
            // "{a,b}" becomes several words: the text is not what runs.
            word.expanded = word.expanded || braceOpen;
            word.text += c;
            ++m_pos;
            break;
        case '.':
            // "{1..3}" is a range that becomes several words, whereas dots with no brace before
            // them, as in "../a", are literal.
            word.expanded = word.expanded || (braceOpen && m_pos + 1 < n && m_text.at(m_pos + 1) == u'.');
            word.text += c;
            ++m_pos;
            break;
        default:
            word.text += c;
            ++m_pos;
        }
    }
    m_pos = qMin(m_pos, n);
    word.raw = m_text.mid(start, m_pos - start);
    return m_pos > start;
}

// Expects the cursor on "$". Variables and substitutions keep their source spelling in text and
// set expanded, because their value cannot be known here. "$'…'" leaves expanded alone, since its
// content can be decoded exactly.
void ShellWordReader::readDollar(ShellWord& word, bool inDoubleQuotes, int depth)
{
    const qsizetype n = m_text.size();
    const qsizetype start = m_pos;
    const QChar next = m_pos + 1 < n ? m_text.at(m_pos + 1) : QChar();
    if (next == u'(') {
        word.expanded = true;
        ++m_pos;
        readSubstitution(word, depth);
        word.text += QStringView(m_text).mid(start, m_pos - start);
    } else if (next == u'{') {
        // "${…}" may hold substitutions of its own ("${x:-$(…)}"): read them as commands.
        word.expanded = true;
        m_pos += 2;
        // Counts braces so that an inner pair does not end the expansion early. The inner words
        // are thrown away; they are read for the commands they add to the script.
        int level = 1;
        while (m_pos < n && level > 0) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\\') {
                m_pos += 2;
            } else if (c == u'$') {
                ShellWord inner;
                readDollar(inner, true, depth);
            } else if (c == u'`') {
                ShellWord inner;
                readBackticks(inner, depth);
            } else {
                level += c == u'{' ? 1 : c == u'}' ? -1 : 0;
                ++m_pos;
            }
        }
        m_pos = qMin(m_pos, n);
        word.text += QStringView(m_text).mid(start, m_pos - start);
    } else if (next == u'\'' && !inDoubleQuotes) {
        // "$'…'": backslash escapes as in C, with hexadecimal and octal character codes.
        m_pos += 2;
        while (m_pos < n && m_text.at(m_pos) != u'\'') {
            const QChar c = m_text.at(m_pos);
            if (c != u'\\' || m_pos + 1 >= n) {
                word.text += c;
                ++m_pos;
                continue;
            }
            const QChar e = m_text.at(m_pos + 1);
            m_pos += 2;
            if (e == u'x' || e == u'u' || e == u'U') {
                // The digit count is a maximum, and reading stops at the first character that is
                // not hexadecimal. For \x72 the code is 7 * 16 + 2 = 114, the letter r. With no
                // digits at all, the backslash and the letter are kept as text.
                const int digits = e == u'x' ? 2 : e == u'u' ? 4 : 8;
                uint code = 0;
                int read = 0;
                while (read < digits && m_pos < n && ShellChars::hexValue(m_text.at(m_pos)) >= 0) {
                    code = code * 16 + uint(ShellChars::hexValue(m_text.at(m_pos)));
                    ++m_pos;
                    ++read;
                }
                if (read == 0)
                    { word.text += u'\\'; word.text += e; }
                else
                    word.text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            } else if (e >= u'0' && e <= u'7') {
                uint code = uint(e.unicode() - '0');
                // One digit is already in code, so at most two more are taken: \162 gives (1 * 8 +
                // 6) * 8 + 2 = 114, again the letter r.
                for (int read = 1; read < 3 && m_pos < n && m_text.at(m_pos) >= u'0' && m_text.at(m_pos) <= u'7'; ++read)
                    code = code * 8 + uint(m_text.at(m_pos++).unicode() - '0');
                word.text += QChar(char16_t(code));
            } else {
                switch (e.unicode()) {
                case 'n': word.text += u'\n'; break;
                case 't': word.text += u'\t'; break;
                case 'r': word.text += u'\r'; break;
                case 'a': word.text += QChar(7); break;
                case 'b': word.text += QChar(8); break;
                case 'e': case 'E': word.text += QChar(27); break;
                case 'f': word.text += QChar(12); break;
                case 'v': word.text += QChar(11); break;
                case '\\': case '\'': case '"': case '?': word.text += e; break;
                default: { word.text += u'\\'; word.text += e; }
                }
            }
        }
        ++m_pos;
    } else if (next == u'"' && !inDoubleQuotes) {
        // Skips just the "$"; the quote is left for readWord(), which reads it as an ordinary
        // double-quoted part.
        ++m_pos; // "$\"…\"" is a double-quoted text
    } else if (ShellChars::isNameStart(next)) {
        word.expanded = true;
        m_pos += 2;
        while (m_pos < n && ShellChars::isNameChar(m_text.at(m_pos)))
            ++m_pos;
        word.text += QStringView(m_text).mid(start, m_pos - start);
    } else if (next.isDigit() || QStringView(u"@*#?$!-").contains(next)) {
        // These parameters are one character long, so "$10" is "$1" followed by a literal 0.
        word.expanded = true;
        m_pos += 2;
        word.text += QStringView(m_text).mid(start, 2);
    } else {
        // A "$" that introduces nothing stands for itself, as does one before a quote inside
        // double quotes.
        word.text += u'$';
        ++m_pos;
    }
}

// Unlike "$( )", the body has to be unescaped before it can be read, so it is copied out and given
// to a second reader with its own cursor. Both readers add to the same script.
void ShellWordReader::readBackticks(ShellWord& word, int depth)
{
    const qsizetype n = m_text.size();
    const qsizetype start = m_pos;
    QString body;
    ++m_pos;
    while (m_pos < n && m_text.at(m_pos) != u'`') {
        const QChar c = m_text.at(m_pos);
        if (c == u'\\' && m_pos + 1 < n) {
            const QChar e = m_text.at(m_pos + 1);
            // Removing the backslash before a backtick, backslash or "$" turns an escaped inner
            // backtick into a real one, which the second reader then follows as a nested command.
            if (e != u'`' && e != u'\\' && e != u'$')
                body += c;
            body += e;
            m_pos += 2;
        } else {
            body += c;
            ++m_pos;
        }
    }
    m_pos = qMin(m_pos + 1, n);
    word.expanded = true;
    word.text += QStringView(m_text).mid(start, m_pos - start);
    if (depth + 1 > m_maxDepth) {
        m_script.tooDeep = true;
        return;
    }
    // The body is a command line of its own, read once more one level down.
    ShellWordReader inner(body, m_maxDepth, m_script);
    inner.readList(Stop::End, depth + 1);
}

// Expects the cursor on "(" and leaves it past the matching ")". The top level is depth 0, so with
// a maximum of 1, "$(a $(b))" lists a, while b would be at depth 2: it is skipped and tooDeep is
// set.
void ShellWordReader::readSubstitution(ShellWord& word, int depth)
{
    word.expanded = true;
    if (depth + 1 > m_maxDepth) {
        m_script.tooDeep = true;
        skipBalanced(u'(', u')');
        return;
    }
    ++m_pos;
    readList(Stop::Paren, depth + 1);
}

// Expects the cursor on "<" or ">", with any descriptor number or "&" before it already passed.
// Targets are read as full words, so substitutions inside them also add their commands.
void ShellWordReader::readRedirection(ShellCommand& command, int depth)
{
    const qsizetype n = m_text.size();
    const QChar first = m_text.at(m_pos);
    const auto skipBlanks = [&] {
        while (m_pos < n && ShellChars::isBlank(m_text.at(m_pos)))
            ++m_pos;
    };
    const auto target = [&] {
        skipBlanks();
        ShellWord word;
        readWord(word, depth);
        return word;
    };
    if (first == u'<') {
        // The longest operator is tested first, since "<<<" also begins with "<<".
        if (m_text.mid(m_pos, 3) == QLatin1String("<<<")) {
            m_pos += 3;
            command.inlineInput = target().text;
            command.hasInlineInput = true;
        } else if (m_text.mid(m_pos, 2) == QLatin1String("<<")) {
            m_pos += 2;
            const bool stripTabs = m_pos < n && m_text.at(m_pos) == u'-';
            if (stripTabs)
                ++m_pos;
            command.hasInlineInput = true;
            // The body starts after the line ends, so only a note is kept here. The delimiter is
            // stored with its quotes resolved, as the closing line carries none. The command has
            // no index yet, hence -1 and a pointer to it until finish() runs.
            m_hereDocuments.append({target().text, stripTabs, -1, &command});
        } else {
            ++m_pos;
            if (m_pos < n && (m_text.at(m_pos) == u'&' || m_text.at(m_pos) == u'>'))
                ++m_pos;
            // The file name is not recorded, but it must be consumed, or "sort < list" would gain
            // list as an argument.
            target();
        }
        return;
    }
    ++m_pos;
    if (m_pos < n && (m_text.at(m_pos) == u'>' || m_text.at(m_pos) == u'|' || m_text.at(m_pos) == u'&'))
        ++m_pos;
    // Descriptor copies land here as well: "2>&1" adds the word "1" to outputs.
    command.outputs.append(target());
}

// Runs with the cursor at the start of a line and takes the bodies in the order their operators
// appeared. Text that ends before a delimiter closes the body there.
void ShellWordReader::readHereDocuments()
{
    const qsizetype n = m_text.size();
    for (const PendingHereDocument& pending : std::as_const(m_hereDocuments)) {
        QString body;
        while (m_pos < n) {
            qsizetype end = m_text.indexOf(u'\n', m_pos);
            if (end < 0)
                end = n;
            QStringView line = QStringView(m_text).mid(m_pos, end - m_pos);
            if (pending.stripTabs) {
                // Tabs are stripped before the comparison, so with "<<-" an indented delimiter is
                // still recognized, and the body loses its leading tabs too.
                while (!line.isEmpty() && line.front() == u'\t')
                    line = line.mid(1);
            }
            m_pos = qMin(end + 1, n);
            if (line == pending.delimiter)
                break;
            body += line;
            body += u'\n';
        }
        // Without an index the body is dropped, but its lines have been consumed and are not taken
        // for commands.
        if (pending.command >= 0 && pending.command < m_script.commands.size())
            m_script.commands[pending.command].inlineInput = body;
    }
    m_hereDocuments.clear();
}

// Adds the command to the script and turns its pending here-documents from a pointer into an
// index. In "cat <<EOF | sh" this happens at the pipe, long before the body is read.
void ShellWordReader::finish(ShellCommand& command)
{
    command.function = currentFunction();
    m_script.commands.append(command);
    for (PendingHereDocument& pending : m_hereDocuments) {
        if (pending.owner == &command) {
            pending.command = m_script.commands.size() - 1;
            // The caller reuses the same object for its next command, so a pointer left in place
            // would also match that one.
            pending.owner = nullptr;
        }
    }
}

// Starts on the opening character and stops just past its match, listing no commands. Escaped and
// single-quoted characters are not counted.
void ShellWordReader::skipBalanced(QChar open, QChar close)
{
    const qsizetype n = m_text.size();
    int level = 0;
    while (m_pos < n) {
        const QChar c = m_text.at(m_pos);
        if (c == u'\\') {
            m_pos += 2;
            continue;
        }
        if (c == u'\'') {
            const qsizetype end = m_text.indexOf(u'\'', m_pos + 1);
            m_pos = end < 0 ? n : end + 1;
            continue;
        }
        ++m_pos;
        if (c == open) {
            ++level;
        } else if (c == close && --level <= 0) {
            return;
        }
    }
    m_pos = qMin(m_pos, n);
}

// Searches from the innermost brace outwards and passes over unnamed groups, so a command in a
// plain "{ }" inside f still belongs to f. Outside any function the result is empty.
QString ShellWordReader::currentFunction() const
{
    for (auto it = m_braces.crbegin(); it != m_braces.crend(); ++it) {
        if (!it->isEmpty())
            return *it;
    }
    return {};
}
