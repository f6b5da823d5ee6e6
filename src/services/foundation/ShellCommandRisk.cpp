#include "services/foundation/ShellCommandRisk.h"

#include "services/foundation/KeywordMatch.h"
#include "services/foundation/ShellWordReader.h"

namespace ShellCommandRisk {

using SafetyGate::Assessment;
using SafetyGate::Risk;

// Named inside the anonymous namespace: sources are compiled in batches.
namespace {
namespace ShellRisk {

// Shell strings inside shell strings, and "find -exec" inside "find -exec", are followed
// this deep; what lies deeper counts as unreadable.
constexpr int kMaxDepth = 8;

// The worst finding so far: a refusal beats a question, the first of each kind is kept.
struct Verdict {
    std::optional<Assessment> worst;

    void ask(const QString& reason)
    {
        if (!worst)
            worst = Assessment{Risk::High, reason, false};
    }
    void block(const QString& reason)
    {
        if (!worst || !worst->blocked)
            worst = Assessment{Risk::High, reason, true};
    }
};

// Where a command's operands come from besides its own words: "xargs" feeds it its
// input, "find -exec" the paths it walks (in place of "{}").
struct Feed {
    bool fromInput = false;
    QList<ShellWord> paths;
};

using Words = QList<ShellWord>;

void rateScript(const QString& text, int depth, Verdict& verdict, const Feed& feed = {});
void rateWords(const ShellCommand& command, const Words& words, qsizetype at, Feed feed, int depth, Verdict& verdict);

// The program a command word names: its last path component, in lower case (the
// default macOS file system does not tell cases apart).
QString programName(const QString& word)
{
    return word.mid(word.lastIndexOf(u'/') + 1).toLower();
}

bool isOption(const ShellWord& word)
{
    return word.text.size() > 1 && word.text.startsWith(u'-');
}

// "-rf", "-Rv": a cluster of one-letter options (not "--long").
bool isShortCluster(const ShellWord& word)
{
    return isOption(word) && word.text.at(1) != u'-';
}

bool clusterHas(const ShellWord& word, QStringView letters)
{
    if (!isShortCluster(word))
        return false;
    for (QChar c : QStringView(word.text).mid(1)) {
        if (letters.contains(c))
            return true;
    }
    return false;
}

// NAME=value before the command name: an assignment, not a word of the command.
bool isAssignment(const ShellWord& word)
{
    const qsizetype equals = word.raw.indexOf(u'=');
    if (equals <= 0)
        return false;
    for (qsizetype i = 0; i < equals; ++i) {
        const QChar c = word.raw.at(i);
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Skips the options of a wrapper; those named in `withValue` take the next word.
qsizetype skipOptions(const Words& words, qsizetype at, QStringView withValue)
{
    while (at < words.size() && isOption(words.at(at))) {
        const QString& text = words.at(at).text;
        if (text == QLatin1String("--"))
            return at + 1;
        at += (text.size() == 2 && withValue.contains(text.at(1))) ? 2 : 1;
    }
    return at;
}

// A path that may reach beyond the working folder: absolute, from the home folder,
// climbing with "..", or not known until the shell expands it.
bool reachesOut(const ShellWord& word)
{
    const QString& t = word.text;
    return word.expanded || t.startsWith(u'/') || t.startsWith(u'~') || t == QLatin1String("..")
        || t.startsWith(QLatin1String("../")) || t.contains(QLatin1String("/../")) || t.endsWith(QLatin1String("/.."));
}

// A delete of `targets`. As for a literal "rm -rf": an unquoted absolute target of a
// recursive delete, or a protected target of any delete, is refused (only absolute and
// home paths can name a protected folder, so only those are looked up). Otherwise a
// recursive delete asks when it is forced, its targets are not all known, or one of
// them reaches out of the working folder.
void rateDelete(const Words& targets, bool recursive, bool forced, bool unknownTargets, Verdict& verdict)
{
    for (const ShellWord& target : targets) {
        if (recursive && target.raw.startsWith(u'/'))
            verdict.block(Reason::blockedDestructive);
        else if (!target.expanded && (target.text.startsWith(u'/') || target.text.startsWith(u'~'))
                 && SafetyGate::isProtectedPath(target.text))
            verdict.block(Reason::blockedProtectedDelete + target.text);
    }
    if (!recursive)
        return;
    bool reaching = forced || unknownTargets;
    for (const ShellWord& target : targets)
        reaching = reaching || reachesOut(target);
    if (reaching)
        verdict.ask(Reason::recursiveDelete);
}

void rateRm(const Words& words, qsizetype at, const Feed& feed, Verdict& verdict)
{
    // Fed paths are whole trees (find) or unknown (xargs): always a recursive delete.
    bool recursive = feed.fromInput;
    bool forced = feed.fromInput;
    bool optionsEnded = false;
    Words targets;
    for (qsizetype i = at + 1; i < words.size(); ++i) {
        const ShellWord& word = words.at(i);
        if (!optionsEnded && word.text == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && isOption(word)) {
            // GNU rm reads options after operands too ("rm ~ -rf").
            if (word.text.startsWith(QLatin1String("--"))) {
                recursive = recursive || word.text == QLatin1String("--recursive");
                forced = forced || word.text == QLatin1String("--force");
            } else {
                recursive = recursive || clusterHas(word, u"rR");
                forced = forced || clusterHas(word, u"f");
            }
        } else if (!(feed.fromInput && word.text == QLatin1String("{}"))) {
            targets.append(word);
        }
    }
    targets.append(feed.paths);
    rateDelete(targets, recursive, forced, feed.fromInput && feed.paths.isEmpty(), verdict);
}

void rateFind(const ShellCommand& command, const Words& words, qsizetype at, int depth, Verdict& verdict)
{
    qsizetype i = at + 1;
    while (i < words.size() && KeywordMatch::equalsAny(words.at(i).text, {"-H", "-L", "-P"}))
        ++i;
    Words paths;
    for (; i < words.size(); ++i) {
        const QString& text = words.at(i).text;
        if (text.startsWith(u'-') || text == QLatin1String("(") || text == QLatin1String("!"))
            break;
        paths.append(words.at(i));
    }
    for (; i < words.size(); ++i) {
        const QString& text = words.at(i).text;
        if (text == QLatin1String("-delete")) {
            rateDelete(paths, true, true, false, verdict);
        } else if (KeywordMatch::equalsAny(text, {"-exec", "-execdir", "-ok", "-okdir"})) {
            qsizetype end = i + 1;
            while (end < words.size() && words.at(end).text != QLatin1String(";") && words.at(end).text != QLatin1String("+"))
                ++end;
            rateWords(command, words.mid(i + 1, end - i - 1), 0, Feed{true, paths}, depth + 1, verdict);
            i = end;
        }
    }
}

void rateGit(const Words& words, qsizetype at, Verdict& verdict)
{
    qsizetype i = at + 1;
    while (i < words.size() && isOption(words.at(i)))
        i += KeywordMatch::equalsAny(words.at(i).text, {"-C", "-c", "--git-dir", "--work-tree", "--namespace"}) ? 2 : 1;
    if (i >= words.size() || words.at(i).text != QLatin1String("clean"))
        return;
    for (qsizetype j = i + 1; j < words.size(); ++j) {
        if (words.at(j).text == QLatin1String("--dry-run") || clusterHas(words.at(j), u"n"))
            return;
    }
    verdict.ask(Reason::destructive);
}

void rateDd(const Words& words, qsizetype at, Verdict& verdict)
{
    for (qsizetype i = at + 1; i < words.size(); ++i) {
        const QString& text = words.at(i).text;
        if (text.startsWith(QLatin1String("if="))) {
            verdict.block(Reason::blockedDestructive);
        } else if (text.startsWith(QLatin1String("of="))) {
            const QString target = text.mid(3);
            if (target.startsWith(QLatin1String("/dev/"))
                && !KeywordMatch::equalsAny(target, {"/dev/null", "/dev/stdout", "/dev/stderr"}))
                verdict.block(Reason::blockedDestructive);
            else
                verdict.ask(Reason::destructive);
        }
    }
}

void ratePermissions(const Words& words, qsizetype at, Verdict& verdict)
{
    bool recursive = false;
    bool modeSeen = false;
    Words targets;
    // Options are made of the letters below; "-w" or "-x" is a mode ("chmod -R -w ~").
    const auto isFlag = [](const ShellWord& word) {
        if (!isOption(word))
            return false;
        if (word.text.startsWith(QLatin1String("--")))
            return true;
        for (QChar c : QStringView(word.text).mid(1)) {
            if (!QStringView(u"RHLPcfvh").contains(c))
                return false;
        }
        return true;
    };
    for (qsizetype i = at + 1; i < words.size(); ++i) {
        const ShellWord& word = words.at(i);
        if (word.text == QLatin1String("--recursive") || (isFlag(word) && clusterHas(word, u"R")))
            recursive = true;
        else if (isFlag(word))
            modeSeen = modeSeen || word.text.startsWith(QLatin1String("--reference"));
        else if (!modeSeen)
            modeSeen = true; // the mode or the owner
        else
            targets.append(word);
    }
    if (!recursive)
        return;
    for (const ShellWord& target : targets) {
        if (reachesOut(target)) {
            verdict.ask(Reason::recursivePermissions);
            return;
        }
    }
}

// "kill -9 -1" signals every process of the user; a negative id or 0 a whole group.
void rateKill(const Words& words, qsizetype at, Verdict& verdict)
{
    bool signalGiven = false;
    bool optionsEnded = false;
    for (qsizetype i = at + 1; i < words.size(); ++i) {
        const QString& text = words.at(i).text;
        if (!optionsEnded && text == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && !signalGiven && (text == QLatin1String("-s") || text == QLatin1String("-n"))) {
            signalGiven = true;
            ++i;
        } else if (!optionsEnded && !signalGiven && text.startsWith(u'-')) {
            if (text == QLatin1String("-l") || text == QLatin1String("-L"))
                return;
            signalGiven = true;
        } else if (text == QLatin1String("0") || (text.startsWith(u'-') && text.size() > 1)) {
            verdict.ask(Reason::destructive);
            return;
        }
    }
}

// Inline code of an interpreter: what it deletes or starts cannot be followed, so code
// that does either asks.
void rateCode(const ShellWord& code, Verdict& verdict)
{
    if (code.expanded) {
        verdict.ask(Reason::unreadable);
        return;
    }
    const QString lower = code.text.toLower();
    if (KeywordMatch::containsAny(lower, {"rmtree", "unlink", "os.remove", "removedirs", "rmdir", "rmsync", "fs.rm(",
                                          "rm_rf", "rm_r", "fileutils.rm", "rm -", "shred", "truncate", "rimraf"}))
        verdict.ask(Reason::destructive);
    else if (KeywordMatch::containsAny(lower, {"system", "popen", "subprocess", "spawn", "exec", "eval", "child_process",
                                               "qx", "`", "__import__", "getattr", "importlib", "compile(", "fork", "pty"}))
        verdict.ask(Reason::unreadable);
}

struct Interpreter {
    const char* name; // a program name, or its beginning ("python" for python3.12)
    bool prefix;
    const char* codeLetters;  // the option that takes the code
    const char* valueLetters; // options that take a value of their own
    const char* longCode;     // the long form of the code option, or ""
};

const Interpreter* interpreterFor(const QString& program)
{
    static const Interpreter interpreters[] = {
        {"python", true, "c", "WXm", ""},     {"pypy", true, "c", "WXm", ""},  {"perl", true, "eE", "IMm", ""},
        {"ruby", true, "e", "IrC", ""},       {"node", false, "ep", "r", "--eval"}, {"nodejs", false, "ep", "r", "--eval"},
        {"bun", false, "e", "r", "--eval"},   {"php", true, "r", "cdzf", ""},  {"lua", true, "e", "l", ""},
        {"luajit", false, "e", "l", ""},      {"rscript", false, "e", "", ""}, {"osascript", false, "e", "", ""},
    };
    for (const Interpreter& interpreter : interpreters) {
        const QLatin1String name(interpreter.name);
        if (interpreter.prefix ? program.startsWith(name) : program == name)
            return &interpreter;
    }
    return nullptr;
}

void rateInterpreter(const ShellCommand& command, const Interpreter& interpreter, const Words& words, qsizetype at,
                     Verdict& verdict)
{
    const QLatin1String codeLetters(interpreter.codeLetters);
    const QLatin1String valueLetters(interpreter.valueLetters);
    for (qsizetype i = at + 1; i < words.size(); ++i) {
        const ShellWord& word = words.at(i);
        const QString& text = word.text;
        if (text == QLatin1String("-") || text == QLatin1String("--"))
            break; // the program comes from standard input
        if (!isOption(word)) {
            if (word.expanded)
                verdict.ask(Reason::unreadable); // a script made on the fly: "python3 <(curl …)"
            return;                             // a script file is not read here
        }
        if (text == QLatin1String(interpreter.longCode) || text == QLatin1String("--print")) {
            if (i + 1 < words.size())
                rateCode(words.at(i + 1), verdict);
            return;
        }
        if (!isShortCluster(word))
            continue;
        for (qsizetype c = 1; c < text.size(); ++c) {
            if (codeLetters.contains(text.at(c))) {
                if (c + 1 < text.size())
                    rateCode(ShellWord{text.mid(c + 1), word.raw, word.expanded}, verdict);
                else if (i + 1 < words.size())
                    rateCode(words.at(i + 1), verdict);
                return;
            }
            if (valueLetters.contains(text.at(c))) {
                if (c + 1 == text.size())
                    ++i; // the value is the next word
                break;
            }
        }
    }
    // No code and no script: the program is read from standard input.
    if (command.hasInlineInput)
        rateCode(ShellWord{command.inlineInput, command.inlineInput, false}, verdict);
    else if (command.pipedIn)
        verdict.ask(Reason::pipedCode);
}

// A shell started with a command string runs it with what it is fed, as in
// find ~ -exec sh -c 'rm "$1"' _ {} ';' -- the commands of the string take the feed.
void rateShell(const ShellCommand& command, const Words& words, qsizetype at, const Feed& feed, int depth, Verdict& verdict)
{
    bool commandString = false;
    for (qsizetype i = at + 1; i < words.size(); ++i) {
        const ShellWord& word = words.at(i);
        const QString& text = word.text;
        const bool option = text.size() > 1 && (text.startsWith(u'-') || text.startsWith(u'+'));
        if (option && text != QLatin1String("--")) {
            if (text.startsWith(QLatin1String("--"))) {
                if (KeywordMatch::equalsAny(text, {"--rcfile", "--init-file"}))
                    ++i;
                continue;
            }
            commandString = commandString || text.mid(1).contains(u'c');
            if (text.endsWith(u'o') || text.endsWith(u'O'))
                ++i; // "-o pipefail"
            continue;
        }
        if (option)
            continue;
        if (word.expanded)
            verdict.ask(Reason::unreadable);
        else if (commandString)
            rateScript(text, depth + 1, verdict, feed);
        return; // otherwise a script file, which is not read here
    }
    if (commandString)
        return;
    if (command.hasInlineInput)
        rateScript(command.inlineInput, depth + 1, verdict);
    else if (command.pipedIn)
        verdict.ask(Reason::pipedCode);
}

bool isShell(const QString& program)
{
    return KeywordMatch::equalsAny(program, {"sh", "bash", "zsh", "dash", "ksh", "mksh", "ash", "fish", "csh", "tcsh"});
}

// The words of one command from `at` on: wrappers are stepped over, then the program
// is rated by what it does.
void rateWords(const ShellCommand& command, const Words& words, qsizetype at, Feed feed, int depth, Verdict& verdict)
{
    if (depth > kMaxDepth) {
        verdict.ask(Reason::unreadable);
        return;
    }
    bool sudo = false;
    QString program;
    for (;;) {
        while (at < words.size() && (isAssignment(words.at(at))
                                     || KeywordMatch::equalsAny(words.at(at).raw, {"if", "then", "else", "elif", "do",
                                                                                   "while", "until", "!", "{"})))
            ++at;
        if (at >= words.size())
            return;
        const ShellWord& name = words.at(at);
        if (name.expanded) {
            verdict.ask(Reason::unreadable); // "$X -rf ~", "$(echo rm) …"
            return;
        }
        program = programName(name.text);
        if (program == QLatin1String("sudo") || program == QLatin1String("doas")) {
            sudo = true;
            at = skipOptions(words, at + 1, u"ugCDhpRrtTU");
        } else if (program == QLatin1String("env")) {
            at += 1;
            while (at < words.size() && isOption(words.at(at))) {
                const QString& text = words.at(at).text;
                if (text == QLatin1String("--")) {
                    ++at;
                    break;
                }
                if (text.startsWith(QLatin1String("-S")) || text.startsWith(QLatin1String("--split-string"))) {
                    // The string is split into the command's words: read it as a command.
                    const qsizetype split = text.indexOf(u'=');
                    const QString rest = text.startsWith(QLatin1String("--")) ? (split < 0 ? QString() : text.mid(split + 1))
                                                                              : text.mid(2);
                    if (!rest.isEmpty())
                        rateScript(rest, depth + 1, verdict);
                    else if (at + 1 < words.size())
                        rateScript(words.at(at + 1).text, depth + 1, verdict);
                    return;
                }
                at += KeywordMatch::equalsAny(text, {"-u", "-C", "--unset", "--chdir"}) ? 2 : 1;
            }
        } else if (KeywordMatch::equalsAny(program, {"nohup", "time", "setsid", "builtin", "caffeinate", "unbuffer",
                                                     "torsocks", "busybox", "stdbuf"})) {
            at = skipOptions(words, at + 1, u"p");
        } else if (program == QLatin1String("nice") || program == QLatin1String("ionice")) {
            at = skipOptions(words, at + 1, u"ncp");
        } else if (program == QLatin1String("timeout")) {
            at = skipOptions(words, at + 1, u"sk") + 1; // then the duration
        } else if (program == QLatin1String("command") || program == QLatin1String("exec")) {
            if (at + 1 < words.size() && (words.at(at + 1).text == QLatin1String("-v") || words.at(at + 1).text == QLatin1String("-V")))
                return; // only looks the name up
            at = skipOptions(words, at + 1, u"a");
        } else if (program == QLatin1String("xargs")) {
            at = skipOptions(words, at + 1, u"ILnPsdEa");
            feed = Feed{true, {}};
        } else {
            break;
        }
    }

    if (sudo && (program == QLatin1String("rm") || program == QLatin1String("dd"))) {
        verdict.block(Reason::blockedSudoDestructive);
        return;
    }
    if (program == QLatin1String("rm")) {
        rateRm(words, at, feed, verdict);
    } else if (program == QLatin1String("find")) {
        rateFind(command, words, at, depth, verdict);
    } else if (program == QLatin1String("git")) {
        rateGit(words, at, verdict);
    } else if (program == QLatin1String("dd")) {
        rateDd(words, at, verdict);
    } else if (program.startsWith(QLatin1String("mkfs")) || KeywordMatch::equalsAny(program, {"wipefs", "blkdiscard"})) {
        verdict.block(Reason::blockedDestructive);
    } else if (program == QLatin1String("diskutil")) {
        const qsizetype verb = skipOptions(words, at + 1, u"");
        const QString lower = verb < words.size() ? words.at(verb).text.toLower() : QString();
        if (lower.contains(QLatin1String("erase")) || KeywordMatch::equalsAny(lower, {"zerodisk", "randomdisk", "partitiondisk"}))
            verdict.block(Reason::blockedDestructive);
    } else if (KeywordMatch::equalsAny(program, {"fdisk", "sfdisk", "cfdisk", "parted", "gdisk", "sgdisk"})) {
        bool listing = false;
        for (qsizetype i = at + 1; i < words.size(); ++i)
            listing = listing || KeywordMatch::equalsAny(words.at(i).text, {"-l", "--list"});
        if (!listing)
            verdict.ask(Reason::destructive);
    } else if (KeywordMatch::equalsAny(program, {"shred", "truncate", "srm", "wipe", "shutdown", "reboot", "halt", "poweroff"})) {
        verdict.ask(Reason::destructive);
    } else if (program == QLatin1String("rsync")) {
        for (qsizetype i = at + 1; i < words.size(); ++i) {
            if (words.at(i).text.startsWith(QLatin1String("--del")) || words.at(i).text == QLatin1String("--remove-source-files"))
                verdict.ask(Reason::destructive);
        }
    } else if (KeywordMatch::equalsAny(program, {"chmod", "chown", "chgrp"})) {
        ratePermissions(words, at, verdict);
    } else if (program == QLatin1String("crontab")) {
        for (qsizetype i = at + 1; i < words.size(); ++i) {
            if (clusterHas(words.at(i), u"r"))
                verdict.ask(Reason::destructive);
        }
    } else if (program == QLatin1String("kill")) {
        rateKill(words, at, verdict);
    } else if (program == QLatin1String("eval")) {
        verdict.ask(Reason::unreadable);
    } else if (program == QLatin1String("source") || program == QLatin1String(".")) {
        if (at + 1 < words.size() && words.at(at + 1).expanded)
            verdict.ask(Reason::unreadable);
    } else if (isShell(program)) {
        rateShell(command, words, at, feed, depth, verdict);
    } else if (const Interpreter* interpreter = interpreterFor(program)) {
        rateInterpreter(command, *interpreter, words, at, verdict);
    } else if (program == QLatin1String("awk") || program.endsWith(QLatin1String("awk"))) {
        const qsizetype code = skipOptions(words, at + 1, u"Fv");
        if (code < words.size() && KeywordMatch::containsAny(words.at(code).text, {"system", "|", "getline"}))
            verdict.ask(Reason::unreadable);
    }
    if (sudo)
        verdict.ask(Reason::sudo);
}

// A disk device as an output: "> /dev/sda" overwrites the disk.
bool isDiskDevice(const QString& path)
{
    return KeywordMatch::startsWithAny(path, {"/dev/sd", "/dev/hd", "/dev/vd", "/dev/xvd", "/dev/nvme", "/dev/mmcblk",
                                              "/dev/disk", "/dev/rdisk"});
}

void rateCommand(const ShellCommand& command, int depth, const Feed& feed, Verdict& verdict)
{
    for (const ShellWord& output : command.outputs) {
        if (isDiskDevice(output.text))
            verdict.block(Reason::blockedDestructive);
    }
    // A function that starts itself again in a pipe or in the background: a fork bomb,
    // whatever it is called.
    if (!command.function.isEmpty() && !command.words.isEmpty() && command.words.constFirst().text == command.function
        && (command.pipedIn || command.pipedOut || command.background))
        verdict.block(Reason::blockedDestructive);
    rateWords(command, command.words, 0, feed, depth, verdict);
}

void rateScript(const QString& text, int depth, Verdict& verdict, const Feed& feed)
{
    if (depth > kMaxDepth) {
        verdict.ask(Reason::unreadable);
        return;
    }
    const ShellScript script = ShellWordReader::read(text, kMaxDepth);
    if (script.tooDeep)
        verdict.ask(Reason::unreadable);
    for (const ShellCommand& command : script.commands)
        rateCommand(command, depth, feed, verdict);
}

} // namespace ShellRisk
} // namespace

std::optional<Assessment> assess(const QString& command)
{
    ShellRisk::Verdict verdict;
    ShellRisk::rateScript(command, 0, verdict);
    return verdict.worst;
}

} // namespace ShellCommandRisk
