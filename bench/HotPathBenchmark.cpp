// The hot paths that every model reply and tool output passes through, timed side by
// side with a floor: the cheapest thing that must read the same bytes anyway. Run by hand
// on a quiet machine; the ratio column is what to watch, and it should stay flat as the
// size grows. Rows with a target say whether their ratio meets it ("met"/"NOT met").
//
//   build/bench/duzive_bench            all inputs at 64 K, 256 K, 1 M and 4 M, and the
//                                       chat save also at 10,000 messages
//   build/bench/duzive_bench 65536      one size only
//   build/bench/duzive_bench 65536 unclosed itemsFor
//                                       only inputs and functions whose names hold these
//                                       words (for a profiler: one function, one input)

#include "models/ChatMessage.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/MessageFormatting.h"
#include "services/foundation/SecretRedactor.h"
#include "services/tools/ToolCallParsing.h"
#include "services/workspace/SyntaxHighlighter.h"
#include "views/chat/FormattedAgentBubbleModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// A function slower than this at one size is not run at the larger ones.
constexpr double kGiveUpSeconds = 20.0;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The fewest page faults one run of the last timed function took. On a busy or virtual
// machine a first touch of a page costs so much, and so unevenly, that times of inputs
// which fill large tables vary several fold from run to run; this count does not.
long g_fewestFaults = 0;

double secondsOf(const std::function<void()>& work)
{
    // The best of a few runs, fewer as the runs get long: up to fifteen while they take
    // less than a second and a half together, since a shared machine slows many of them.
    double best = 1e300;
    double spent = 0;
    g_fewestFaults = std::numeric_limits<long>::max();
    for (int run = 0; run < 15 && (run == 0 || spent < 1.5); ++run) {
        const long faults = minorFaults();
        const auto start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        g_fewestFaults = std::min(g_fewestFaults, minorFaults() - faults);
        best = std::min(best, seconds);
        spent += seconds;
    }
    return best;
}

QString repeatedTo(const QString& piece, qsizetype size)
{
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}

// What a model writes on an ordinary turn: prose, a fenced call, a code block and some
// command output.
QString ordinaryReply(qsizetype size)
{
    const QString piece = QStringLiteral(
        "I'll look at the project first and then change the view.\n"
        "```json\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"Sources/ContentView.swift\"}}\n```\n"
        "Here is the new view:\n```swift\nimport SwiftUI\n\nstruct ContentView: View {\n"
        "    var body: some View { Text(\"Hello\") }\n}\n```\n"
        "The build printed:\nCompiling ContentView.swift\nLinking App\nerror: none\n[exit 0]\n\n");
    return repeatedTo(piece, size);
}

// `piece` repeated to `size`, its `marker` numbered in each copy so that no two calls
// are equal.
QString numberedCopies(const QString& piece, const QString& marker, qsizetype size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += QString(piece).replace(marker + u'.', marker + QString::number(i) + u'.');
    text.truncate(size);
    return text;
}

// About a thousand calls per megabyte, one per line with prose between.
QString manyCalls(qsizetype size)
{
    QString piece = QStringLiteral("Writing the next file now.\n{\"name\": \"write_file\", \"arguments\": "
                                   "{\"path\": \"Sources/File.swift\", \"content\": \"");
    piece += QString(880, u'x');
    piece += QStringLiteral("\"}}\n");
    return numberedCopies(piece, QStringLiteral("File"), size);
}

// Calls that write Markdown: each content holds fenced blocks, which the parser must
// tell from the fences around the calls.
QString markdownCalls(qsizetype size)
{
    const QString content = QStringLiteral("# Usage\\n```json\\n{\\\"k\\\": 1}\\n```\\n") + QString(700, u'x')
        + QStringLiteral("\\n```swift\\nlet x = 1\\n```");
    return numberedCopies(QStringLiteral("```json\n{\"name\": \"write_file\", \"arguments\": {\"path\": \"README.md\", "
                                         "\"content\": \"")
                              + content + QStringLiteral("\"}}\n```\n"),
                          QStringLiteral("README"), size);
}

QString unclosedBraces(qsizetype size)
{
    QString text = repeatedTo(QStringLiteral("Some prose that goes on for a while, line after line.\n"), size);
    const qsizetype step = size / 101;
    for (int i = 0; i < 101; ++i)
        text[i * step] = u'{';
    return text;
}

// The floor of a parser: Qt's JSON parser over a JSON document of the same size, the
// text's lines as its strings. Where the text is mostly "{" (and no quote), that document
// is one long string, which JSON reads at the cost of a copy, while a parser of calls
// must keep a place for every "{" until it learns whether and where it closes: there the
// ratio is high by nature, and what to watch is that it stays flat as the size grows.
// On such inputs the time at 4 M is mostly the kernel's first touch of fresh pages: the
// instruction counts grow linearly (see a profiler), but at 1 M the best of a few runs
// may reuse memory that malloc kept from the run before, while tables of 4 M are mapped
// and faulted in afresh by every call. Run one size alone several times to see both.
QByteArray asJsonDocument(const QString& text)
{
    QJsonArray lines;
    for (const QString& line : text.split(u'\n'))
        lines.append(line);
    return QJsonDocument(lines).toJson(QJsonDocument::Compact);
}

// The floor of the redactor: one pass of one expression that unites its rules.
const QRegularExpression& unitedRules()
{
    static const QRegularExpression united(QStringLiteral(
        R"((?i:\b(?:password\s*(?:is|:|=)\s*\S+|(?:login|user(?:name)?)\s+\S+\s+password\s+\S+)"
        R"(|(?:api[_-]?key|token|secret)\s*[:=]\s*\S+|(?:pass(?:word)?|pwd)\s*[:=]\s*\S+)"
        R"(|here\s+is\s+(?:ip|host)\s+\d+\.\d+\.\d+\.\d+.*\bpassword\b\s+\S+)"
        R"(|(?:root|admin|vodozev)@[\d.]+.*\bpassword\b\s+\S+)"
        R"(|sshpass\s+-p\s+['"]?[^'"\s]+['"]?|(?:password|secret|token)\s+for\s+\S+@\S+\s+is\s+\S+)))"
        R"(|sk-[a-zA-Z0-9]{20,}|Bearer\s+[a-zA-Z0-9._-]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return united;
}

// A row's target: at most this many times its floor. Rows without one show the ratio to
// watch as the size grows.
struct Target {
    double ratio = 0; // none when 0
};

constexpr Target kNoTarget{};

struct Row {
    QString input;
    qsizetype size;
    const char* function;
    double seconds;
    const char* floor;
    double floorSeconds;
    Target target;
    long faults;
};

QString targetText(Target target)
{
    return target.ratio > 0 ? QStringLiteral("<=%1x").arg(target.ratio) : QStringLiteral("-");
}

const char* verdict(double ratio, Target target)
{
    if (target.ratio <= 0)
        return "";
    return ratio <= target.ratio ? "met" : "NOT met";
}

void printHeader()
{
    std::printf("%-16s %7s  %-16s %12s   %-18s %13s  %8s  %6s  %-7s  %8s\n", "input", "size", "function", "time",
                "floor", "floor time", "ratio", "target", "", "faults");
}

void printRow(const Row& row)
{
    const auto ms = [](double s) { return s * 1000.0; };
    if (row.seconds < 0) {
        std::printf("%-16s %6lldK  %-16s %12s   %-18s %10.2f ms  %8s  %6s\n", qPrintable(row.input),
                    static_cast<long long>(row.size / 1024), row.function, "skipped", row.floor,
                    ms(row.floorSeconds), "", qPrintable(targetText(row.target)));
        return;
    }
    const double ratio = row.seconds / row.floorSeconds;
    std::printf("%-16s %6lldK  %-16s %9.2f ms   %-18s %10.2f ms  %7.2fx  %6s  %-7s  %8ld\n", qPrintable(row.input),
                static_cast<long long>(row.size / 1024), row.function, ms(row.seconds), row.floor,
                ms(row.floorSeconds), ratio, qPrintable(targetText(row.target)), verdict(ratio, row.target),
                row.faults);
    std::fflush(stdout);
}

// Runs one function unless it was already too slow at a smaller size of the same input.
class Table {
public:
    Table(QString inputFilter, QString functionFilter)
        : m_inputFilter(std::move(inputFilter)), m_functionFilter(std::move(functionFilter))
    {
    }

    bool wants(const QString& input) const { return input.contains(m_inputFilter); }

    // Times `work` and prints it beside each of its floors: one row per floor, all with
    // the one time.
    void add(const QString& input, qsizetype size, const char* function, const std::function<void()>& work,
             std::initializer_list<std::tuple<const char*, double, Target>> floors)
    {
        if (!QString::fromLatin1(function).contains(m_functionFilter))
            return;
        const std::string key = input.toStdString() + '/' + function;
        double seconds = -1;
        long faults = 0;
        if (!m_tooSlow.count(key)) {
            seconds = secondsOf(work);
            faults = g_fewestFaults;
            if (seconds > kGiveUpSeconds)
                m_tooSlow[key] = true;
        }
        for (const auto& [floor, floorSeconds, target] : floors)
            printRow({input, size, function, seconds, floor, floorSeconds, target, faults});
    }

    void add(const QString& input, qsizetype size, const char* function, const std::function<void()>& work,
             const char* floor, double floorSeconds, Target target = kNoTarget)
    {
        add(input, size, function, work, {{floor, floorSeconds, target}});
    }

private:
    QString m_inputFilter;
    QString m_functionFilter;
    std::map<std::string, bool> m_tooSlow;
};

// The targets an input's rows are held to; an input without them only shows its ratios.
struct InputTargets {
    Target itemsFor;  // against a line split
    Target segments;  // against a JSON parse
};

void textFunctions(Table& table, const QString& name, const QString& text, InputTargets targets)
{
    const QByteArray json = asJsonDocument(text);
    const double parseFloor = secondsOf([&] { (void)QJsonDocument::fromJson(json); });
    const double splitFloor = secondsOf([&] { (void)text.split(u'\n'); });
    QString unitedResult;
    const double regexFloor = secondsOf([&] { unitedResult = QString(text).replace(unitedRules(), "x"); });

    const qsizetype size = text.size();
    table.add(name, size, "parseAllToolCalls", [&] { (void)ToolExecutor::parseAllToolCalls(text); },
              "JSON parse", parseFloor);
    table.add(name, size, "swiftSalvage",
              [&] { (void)ToolExecutor::writeFileCallsFromMarkdownSwift(text, QStringLiteral("/tmp/p")); },
              "split", splitFloor);
    table.add(name, size, "stripToolJSON", [&] { (void)MessageFormatting::stripToolJSON(text); }, "JSON parse",
              parseFloor);
    table.add(name, size, "segments", [&] { (void)MessageFormatting::segments(text); }, "JSON parse",
              parseFloor, targets.segments);
    // The bubble's items are the text's calls found and stripped (a parse of the text)
    // and the rest cut at its fences into one item per segment (a split). Their target is
    // set against the split alone; the parse and the split together, the least that work
    // reads, are printed beside it.
    table.add(name, size, "itemsFor", [&] { (void)FormattedAgentBubbleModel::itemsFor(text); },
              {{"split", splitFloor, targets.itemsFor}, {"JSON parse+split", parseFloor + splitFloor, kNoTarget}});
    table.add(name, size, "redact", [&] { (void)SecretRedactor::redact(text); }, "one regex pass", regexFloor);
    // The code views colour line by line; here the whole input is one line, the worst a
    // file or a canvas block can hold. Its floor is one scan for the quotes it pairs.
    const double scanFloor = secondsOf([&] { (void)text.count(u'"'); });
    table.add(name, size, "attributedLine",
              [&] { (void)SyntaxHighlighter::attributedLine(text, SyntaxLanguage::python); }, "one scan", scanFloor);
}

// A chat of `messageCount` ordinary replies saved whole, beside a plain atomic write of
// the same JSON. The size column is the messages' text.
void chatSave(qsizetype messageCount)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    constexpr qsizetype messageSize = 600;
    QList<ChatMessage> messages;
    for (qsizetype i = 0; i < messageCount; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::Role::assistant : ChatMessage::Role::user;
        message.text = ordinaryReply(messageSize);
        message.date = QDateTime::currentDateTimeUtc();
        messages.append(message);
    }
    const QUuid session = QUuid::createUuid();

    QJsonArray plain;
    for (const StoredChatMessage& stored : ChatSessionCodec::store(messages))
        plain.append(stored.toJson());
    const QString floorPath = home.filePath(QStringLiteral("floor.json"));
    const double floor = secondsOf([&] {
        QSaveFile file(floorPath);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(plain).toJson(QJsonDocument::Compact));
        file.commit();
    });
    // The plain write starts from JSON values made beforehand; a save must make them from
    // the messages first, in the file's format. That floor is printed too, beside the
    // plain one, not instead of it.
    const QList<StoredChatMessage> stored = ChatSessionCodec::store(messages);
    const double buildFloor = secondsOf([&] {
        QJsonArray built;
        for (const StoredChatMessage& message : stored)
            built.append(message.toJson());
        QSaveFile file(floorPath);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(built).toJson(QJsonDocument::Compact));
        file.commit();
    });
    const double save = secondsOf(
        [&] { ChatSessionFiles::writeMessages(session, ChatSessionCodec::store(messages)); });
    // A chat is saved again after each message, and its texts were masked at the save
    // before; texts that no save has masked yet cost the redactor's pass once more. Each
    // run here saves texts of its own.
    QList<QList<ChatMessage>> unseen;
    for (int run = 0; run < 15; ++run) {
        QList<ChatMessage> copy = messages;
        for (ChatMessage& message : copy)
            message.text += QStringLiteral(" %1").arg(run);
        unseen.append(copy);
    }
    qsizetype nextUnseen = 0;
    const double firstSave = secondsOf([&] {
        ChatSessionFiles::writeMessages(session, ChatSessionCodec::store(unseen.at(nextUnseen++ % unseen.size())));
    });
    const QString input = QStringLiteral("chat save %1").arg(messageCount);
    const qsizetype size = messageCount * messageSize;
    printRow({input, size, "store+write", save, "QSaveFile of JSON", floor, Target{1.2}, 0});
    printRow({input, size, "store+write", save, "JSON made+saved", buildFloor, kNoTarget, 0});
    printRow({input, size, "new texts", firstSave, "QSaveFile of JSON", floor, kNoTarget, 0});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<qsizetype> sizes{64 * 1024, 256 * 1024, 1024 * 1024, 4 * 1024 * 1024};
    const bool allSizes = argc <= 1;
    if (!allSizes)
        sizes = {QByteArray(argv[1]).toLongLong()};
    const QString inputFilter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString functionFilter = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    struct Input {
        const char* name;
        std::function<QString(qsizetype)> make;
        InputTargets targets;
    };
    const Input inputs[] = {
        {"ordinary", ordinaryReply, {Target{3}, Target{2}}},
        {"all '{'", [](qsizetype n) { return QString(n, u'{'); }, {}},
        {"many calls", manyCalls, {}},
        {"markdown calls", markdownCalls, {}},
        {"101 unclosed {", unclosedBraces, {}},
        {"```x\\r\\n", [](qsizetype n) { return repeatedTo(QStringLiteral("```x\r\n"), n); }, {Target{3}, Target{2}}},
        {"one code line", [](qsizetype n) { return repeatedTo(QStringLiteral("if classify(\"elif\", x) else \"a "), n); }, {}},
        {"root@1.2.3.4", [](qsizetype n) { return repeatedTo(QStringLiteral("root@1.2.3.4 "), n); }, {}},
    };

    printHeader();
    // The chat save first and the long line of addresses last: the redactor has taken
    // minutes on that line, and whatever ran before it is printed by then. The save runs
    // at the text sizes and, with them all, at a long chat of 10,000 messages too.
    if (QStringLiteral("chat save").contains(inputFilter)) {
        for (const qsizetype size : sizes)
            chatSave(size / 600);
        if (allSizes)
            chatSave(10000);
    }
    Table table(inputFilter, functionFilter);
    for (const Input& input : inputs) {
        if (!table.wants(QString::fromUtf8(input.name)))
            continue;
        for (const qsizetype size : sizes)
            textFunctions(table, QString::fromUtf8(input.name), input.make(size), input.targets);
    }
    return 0;
}
