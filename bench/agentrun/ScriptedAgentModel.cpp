/*
 * Answers the application's model requests from fixed rules, so that a run depends only on the
 * step count and the scenario. Each request enters through the server's handler and answer(),
 * which samples the process first and then chooses a reply by path. Chat requests that offer tools
 * advance the step count, and stepReply() turns the step number into a tool call. The samples, the
 * project folder and the count of other chats are shared with callers on other threads and guarded
 * by one mutex. The project folder must be set before the first step, as the tool calls build
 * their paths from it.
 */
#include "ScriptedAgentModel.h"

#include "BenchClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// The model names the presets may ask for; the server answers every one the same way.
const char* const kModels[] = {"qwen3:14b", "qwen2.5-coder:7b", "deepseek-r1:14b", "scripted-model"};

FakeHttpServer::Reply jsonReply(const QJsonObject& object)
{
    return FakeHttpServer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Wraps a message as one complete, unstreamed chat answer. The model name and token counts are the
// same for every reply, whatever model was asked for.
FakeHttpServer::Reply chatReply(const QJsonObject& message)
{
    return jsonReply({{"model", "qwen3:14b"},
                      {"message", message},
                      {"done", true},
                      {"done_reason", "stop"},
                      {"eval_count", 40},
                      {"prompt_eval_count", 400}});
}

FakeHttpServer::Reply textReply(const QString& text)
{
    return chatReply({{"role", "assistant"}, {"content", text}});
}

// Searches from the end, so the newest user message wins; without one the result is empty. The
// text serves only the debug output and never affects the answer.
QString latestUserText(const QJsonArray& messages)
{
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value("role").toString() == QLatin1String("user"))
            return message.value("content").toString();
    }
    return {};
}

} // namespace

ScriptedAgentModel::ScriptedAgentModel(int steps, Scenario scenario)
    : m_steps(steps), m_scenario(scenario), m_debug(qEnvironmentVariableIsSet("BENCH_DEBUG"))
{
    // Room for one sample per step plus the closing request. Reserving it here keeps the vector
    // from reallocating during the run, which would show up in the memory figures.
    m_samples.reserve(size_t(steps) + 1);
    m_server.setHandler([this](const FakeHttpServer::RecordedRequest& request) {
        // The recorded bodies grow with the conversation; dropped at once, they do not
        // count in the resident set the benchmark measures.
        m_server.clearRequests();
        return answer(request);
    });
}

void ScriptedAgentModel::setProject(const QString& project)
{
    std::lock_guard lock(m_mutex);
    m_project = project;
}

int ScriptedAgentModel::stepsTaken() const
{
    std::lock_guard lock(m_mutex);
    return int(m_samples.size());
}

std::vector<ScriptedAgentModel::Sample> ScriptedAgentModel::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

int ScriptedAgentModel::otherChats() const
{
    std::lock_guard lock(m_mutex);
    return m_otherChats;
}

FakeHttpServer::Reply ScriptedAgentModel::answer(const FakeHttpServer::RecordedRequest& request)
{
    // Taken on entry, before the body is parsed, so the parsing does not count in this sample. It
    // is taken for every request but kept only for an agent-loop step.
    const Sample sample{BenchClock::mainThreadCpuNs(), BenchClock::residentBytes(), BenchClock::monotonicNs()};
    if (m_debug)
        std::fprintf(stderr, "bench model: %s %s\n", qPrintable(request.method), qPrintable(request.path));
    // The fixed endpoints come first and neither take the lock nor change the step count, so
    // polling them during a run does not disturb it.
    if (request.method == QLatin1String("GET") && request.path == QLatin1String("/api/tags")) {
        QJsonArray models;
        for (const char* name : kModels)
            models.append(QJsonObject{{"name", name}, {"model", name}, {"size", 1}, {"details", QJsonObject{{"family", "bench"}}}});
        return jsonReply({{"models", models}});
    }
    if (request.path == QLatin1String("/api/version"))
        return jsonReply({{"version", "0.0.0-bench"}});
    if (request.path == QLatin1String("/api/ps"))
        return jsonReply({{"models", QJsonArray{}}});
    if (request.path == QLatin1String("/api/show"))
        return jsonReply({{"details", QJsonObject{{"family", "bench"}}}, {"capabilities", QJsonArray{"completion", "tools"}}});
    if (request.path == QLatin1String("/api/generate"))
        return jsonReply({{"model", "qwen3:14b"}, {"response", "OK"}, {"done", true}});
    if (request.path == QLatin1String("/api/studio/sync/pull"))
        return jsonReply({{"ok", true}, {"payload", QJsonObject{}}});
    // A path not handled so far gets a 404, so an endpoint the application newly relies on needs
    // its own branch above.
    if (request.path != QLatin1String("/api/chat"))
        return FakeHttpServer::json(R"({"error":"not found"})", 404);

    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // A missing or empty tools list means this is not an agent step. A body that is not a JSON
    // object also ends up here as a chat without tools.
    const bool offersTools = !body.value("tools").toArray().isEmpty();
    const QString latest = latestUserText(body.value("messages").toArray());
    if (m_debug)
        std::fprintf(stderr, "bench model: chat tools=%d messages=%lld latest=%s\n", int(offersTools),
                     static_cast<long long>(body.value("messages").toArray().size()),
                     qPrintable(latest.left(120).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (!offersTools) {
        std::lock_guard lock(m_mutex);
        ++m_otherChats;
        return textReply(QStringLiteral("OK."));
    }
    int step = 0;
    QString project;
    {
        // The folder and the step number are read under one lock; the reply is then built outside
        // it, so stepsTaken() and samples() do not wait for that work.
        std::lock_guard lock(m_mutex);
        project = m_project;
        // Stops at one sample past the last step. With 3 steps, requests 1 to 3 get tool calls,
        // the 4th adds the closing sample, and a 5th adds nothing.
        if (int(m_samples.size()) < m_steps + 1)
            m_samples.push_back(sample);
        // The size after the push is the step number, so the first request is step 1. Once the
        // vector is full the number stays at steps + 1, and further loop requests keep getting the
        // final text.
        step = int(m_samples.size());
    }
    if (step > m_steps) {
        return textReply(m_scenario == Scenario::bigInputs
                             ? bigReply()
                             : QStringLiteral("All the notes are written, read back and listed. The notes project is done."));
    }
    return stepReply(step, project);
}

// Builds the whole reply from the step number alone, apart from the folder, so the same step gives
// the same call in each run. Steps count from 1. The newFiles and bigInputs scenarios return
// early; notes runs on to the switch.
FakeHttpServer::Reply ScriptedAgentModel::stepReply(int step, const QString& project) const
{
    const QString note = QStringLiteral("notes/note_%1.md").arg(step, 3, 10, QLatin1Char('0'));
    // The lower bound of 1 matters at step 1, where the plan would otherwise name note_000. Step 5
    // gives note_004.
    const QString previous = QStringLiteral("notes/note_%1.md").arg(std::max(step - 1, 1), 3, 10, QLatin1Char('0'));
    QString text = QStringLiteral("SITUATION: step %1 of the notes project; %2 notes exist so far.\n"
                                  "UNDERSTANDING: each note is written, read back and the folder listed.\n"
                                  "PLAN:\n1. Write %3 with the next section.\n2. Read %4 back to check it.\n"
                                  "3. List the notes folder.\n")
                       .arg(step)
                       .arg(step - 1)
                       .arg(note, previous);
    QString name;
    QJsonObject arguments;
    // The step number is part of the path, so no step overwrites another's file: step 12 writes
    // src/part_0012.md.
    if (m_scenario == Scenario::newFiles) {
        const QString file = QStringLiteral("src/part_%1.md").arg(step, 4, 10, QLatin1Char('0'));
        text = QStringLiteral("SITUATION: step %1 of the scaffold; %2 parts are written.\n"
                              "PLAN:\n1. Write %3 with the next part.\n")
                   .arg(step)
                   .arg(step - 1)
                   .arg(file);
        QString content = QStringLiteral("# Part %1\n\n").arg(step);
        for (int line = 0; line < 24; ++line)
            content += QStringLiteral("- item %1.%2: milk, bread, eggs and a little more text\n").arg(step).arg(line);
        const QJsonObject call{{"function", QJsonObject{{"name", "write_file"},
                                                        {"arguments", QJsonObject{{"path", project + QLatin1Char('/') + file},
                                                                                  {"content", content}}}}}};
        return chatReply({{"role", "assistant"}, {"content", text}, {"tool_calls", QJsonArray{call}}});
    }
    if (m_scenario == Scenario::bigInputs) {
        // Odd steps print and even steps read. Base64 turns 3 bytes into 4 characters, so
        // 3,000,000 bytes become 4,000,000 characters plus line breaks. The file for the even
        // steps is not made by this class and has to exist in the project before step 2.
        const bool print = step % 2 == 1;
        name = print ? QStringLiteral("run_terminal") : QStringLiteral("read_file");
        arguments = print ? QJsonObject{{"command", QStringLiteral("head -c 3000000 /dev/zero | base64")}, {"cwd", project}}
                          : QJsonObject{{"path", project + QLatin1Char('/') + QLatin1String(kBigFile)}};
        const QJsonObject call{{"function", QJsonObject{{"name", name}, {"arguments", arguments}}}};
        return chatReply({{"role", "assistant"}, {"content", text}, {"tool_calls", QJsonArray{call}}});
    }
    // Steps 1, 4, 7 write, steps 2, 5, 8 read and steps 3, 6, 9 list. A read always follows a
    // write step, so `previous` names the note just written: step 4 writes note_004 and step 5
    // reads it.
    switch (step % 3) {
    case 1: {
        QString content = QStringLiteral("# Note %1\n\n").arg(step);
        for (int line = 0; line < 24; ++line)
            content += QStringLiteral("- item %1.%2: milk, bread, eggs and a little more text\n").arg(step).arg(line);
        name = QStringLiteral("write_file");
        arguments = {{"path", project + QLatin1Char('/') + note}, {"content", content}};
        break;
    }
    case 2:
        name = QStringLiteral("read_file");
        arguments = {{"path", project + QLatin1Char('/') + previous}};
        break;
    default:
        name = QStringLiteral("run_terminal");
        arguments = {{"command", QStringLiteral("ls -l notes")}, {"cwd", project}};
        break;
    }
    const QJsonObject call{{"function", QJsonObject{{"name", name}, {"arguments", arguments}}}};
    return chatReply({{"role", "assistant"}, {"content", text}, {"tool_calls", QJsonArray{call}}});
}

QString ScriptedAgentModel::bigReply()
{
    // About 20,000 tokens of what a long answer holds: headings, prose, lists and code.
    QString reply;
    // The size is checked before each section is added, so the reply ends with a whole section at
    // or just past 80,000 characters, which is 20,000 tokens at four characters each. One arg()
    // call fills every %1 in the section.
    for (int section = 1; reply.size() < 80'000; ++section) {
        reply += QStringLiteral("## Section %1\n\nThe notes project keeps each list in its own file, and every "
                                "file is read back after it is written so that a half-written note is never left "
                                "behind. This section explains part %1 in detail.\n\n- first point of %1\n"
                                "- second point of %1\n\n```python\ndef part_%1(items):\n    return [i for i in "
                                "items if i]\n```\n\n")
                     .arg(section);
    }
    return reply;
}
