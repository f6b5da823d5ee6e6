/*
 * Checks that a configured MCP server starts only after the user allowed exactly that command
 * line. Each fixture test writes a server list, scripts the answer to the next question, calls a
 * tool, and then looks at the reply, the marker file, the number of questions and the recorded
 * answers. The marker is the proof of a start, because the shell touches it before it becomes the
 * server. Question counts add up while one dialog scope lives, so the order of calls within a test
 * matters. A last test needs no fixture and checks only how the question's text is written.
 */
#include "services/tools/MCPServerApproval.h"

#include "platform/JsonFile.h"
#include "platform/SecretStore.h"
#include "services/foundation/StudioLog.h"
#include "services/tools/MCPApprovalStore.h"
#include "services/tools/MCPClient.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/GatedSecretStore.h"
#include "support/ScriptedDialogs.h"
#include "support/SourceTree.h"
#include "ToolLayerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <functional>
#include <optional>

namespace {

// 40 characters in all. The tests search for this exact text in the question and in the approval
// file, where it must not occur.
const QString kToken = QStringLiteral("ghp_") + QString(36, QLatin1Char('a'));

// The reference filesystem server from the npm registry, started through a shell that
// first touches a marker file: the marker proves whether anything was started at all.
class MCPServerApprovalTest : public ToolLayerFixture {
protected:
    // The data folder is set before anything else, since the paths of the server list and the
    // approval file are asked for only afterwards.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", (testHome.home() + QStringLiteral("/.local/share")).toLocal8Bit());
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            GTEST_SKIP() << "node is not installed: the reference MCP servers cannot run";
        filesystemServer = sourceTreeRoot() + QStringLiteral("/tests/mcp-servers/node_modules/.bin/mcp-server-filesystem");
        ASSERT_TRUE(QFile::exists(filesystemServer))
            << "the reference MCP servers are not installed: run `npm ci` in tests/mcp-servers (scripts/setup.sh does)";
        shared = testHome.path(QStringLiteral("shared"));
        ASSERT_TRUE(writeTestFile(shared + QStringLiteral("/note.txt"), "hello from the test\n"));
        // Created last, so a skipped test never installs the dialogs. No default answer is set
        // here: each test scripts its own.
        dialogs.emplace();
    }

    QString marker(const QString& name) const { return testHome.path(QStringLiteral("started-") + name); }

    QJsonObject server(const QString& name, const QJsonObject& env = {}) const
    {
        // With sh -c, the first word after the script becomes $0 and the rest becomes "$@". So $0
        // is the marker, and exec replaces the shell with the filesystem server, which gets the
        // shared folder as its argument. That makes five arguments, a number checked later.
        return QJsonObject{
            {"name", name},
            {"command", QStringLiteral("/bin/sh")},
            {"args", QJsonArray{QStringLiteral("-c"), QStringLiteral(R"(touch "$0"; exec "$@")"), marker(name),
                                filesystemServer, shared}},
            {"env", env},
        };
    }

    // Replaces the whole list. Servers left out of it are no longer configured, but their recorded
    // answers stay in the approval file.
    static void writeServerList(const QJsonArray& servers)
    {
        ASSERT_TRUE(writeTestFile(MCPClient::configPath(), QJsonDocument(servers).toJson()));
    }

    // Reads the shared note through the server; true in `started` when the server ran.
    QString readNote(const QString& name, bool* started = nullptr)
    {
        // A marker left by an earlier start would look like a new one, so it goes before every
        // call.
        QFile::remove(marker(name));
        const QVariantMap args{{"server", name},
                               {"tool", "read_text_file"},
                               {"arguments_json", QStringLiteral(R"({"path":"%1/note.txt"})").arg(shared)}};
        const QString reply = ToolExecutor::run(QStringLiteral("mcp_call_tool"), args, std::nullopt);
        // Set in both directions: a caller's old value, true or false, is overwritten by what this
        // call did.
        if (started)
            *started = QFile::exists(marker(name));
        return reply;
    }

    // Counts since the current dialog scope was created, not since the last call, so loops compare
    // with a count taken just before.
    qsizetype questionsAsked() const { return (*dialogs)->asked(ScriptedDialogs::Kind::Question).size(); }
    // At least one question must have been asked, because last() needs a list that is not empty.
    // Tests check the count first.
    ScriptedDialogs::Asked lastQuestion() const { return (*dialogs)->asked(ScriptedDialogs::Kind::Question).last(); }

    // Keyed by server name. A missing or unreadable file gives an empty object, so lookups then
    // return empty values instead of failing.
    static QJsonObject recordedAnswers()
    {
        return QJsonDocument::fromJson([] {
                   // The lambda keeps the file object alive while it is read and turns a failed
                   // open into empty bytes.
                   QFile file(MCPApprovalStore::path());
                   return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
               }())
            .object();
    }

    QString filesystemServer;
    QString shared;
    // Optional so that a test can drop the dialogs halfway, to play the case that nobody can
    // answer, and create them again.
    std::optional<ScriptedDialogs::Scope> dialogs;
};

TEST_F(MCPServerApprovalTest, NewServerIsAskedOnceAndStartsOnAllow)
{
    // The token is passed as an environment value, which puts it within reach of both the question
    // and the approval file.
    writeServerList({server(QStringLiteral("files"), {{"GITHUB_TOKEN", kToken}})});
    (*dialogs)->answerQuestion(true);

    bool started = false;
    const QString reply = readNote(QStringLiteral("files"), &started);
    EXPECT_TRUE(reply.contains(QStringLiteral("hello from the test"))) << qPrintable(reply);
    EXPECT_TRUE(started);

    // The question names the server and shows its whole command line, each argument as
    // typed, and the environment it adds with the secret masked.
    ASSERT_EQ(questionsAsked(), 1);
    const ScriptedDialogs::Asked asked = lastQuestion();
    EXPECT_EQ(asked.title, QStringLiteral("Start MCP server?"));
    EXPECT_EQ(asked.buttons, (QStringList{"Allow", "Cancel"}));
    EXPECT_TRUE(asked.message.contains(QStringLiteral("The MCP server \"files\" in mcp-servers.json")))
        << qPrintable(asked.message);
    // Only the script holds spaces and quotes, so it alone is put in single quotes. The paths
    // appear bare.
    const QString commandLine = QStringLiteral(R"(/bin/sh -c 'touch "$0"; exec "$@"' )") + marker(QStringLiteral("files"))
        + QLatin1Char(' ') + filesystemServer + QLatin1Char(' ') + shared;
    EXPECT_TRUE(asked.message.contains(commandLine)) << qPrintable(asked.message);
    EXPECT_TRUE(asked.message.contains(QStringLiteral("GITHUB_TOKEN="))) << qPrintable(asked.message);
    EXPECT_FALSE(asked.message.contains(kToken));
    // This request came from this device, so the sentence about another device must be absent.
    EXPECT_FALSE(asked.message.contains(QStringLiteral("another device")));

    // Approved and unchanged: the listing and further calls start it without asking.
    EXPECT_TRUE(readNote(QStringLiteral("files"), &started).contains(QStringLiteral("hello from the test")));
    EXPECT_TRUE(started);
    const QString listing = ToolExecutor::run(QStringLiteral("mcp_list_tools"), {}, std::nullopt);
    EXPECT_TRUE(listing.contains(QStringLiteral("\"read_text_file\""))) << qPrintable(listing);
    // Still one after two calls and a listing, so mcp_list_tools accepts the same recorded answer
    // as mcp_call_tool.
    EXPECT_EQ(questionsAsked(), 1);

    // The answer is DUZIVE's own private file, with the exact command line and without
    // the token.
    EXPECT_EQ(fileMode(MCPApprovalStore::path()), 0600);
    const QJsonObject answer = recordedAnswers().value(QStringLiteral("files")).toObject();
    EXPECT_EQ(answer.value("decision").toString(), QStringLiteral("allowed"));
    EXPECT_EQ(answer.value("command").toString(), QStringLiteral("/bin/sh"));
    EXPECT_EQ(answer.value("args").toArray().size(), 5);
    // The variable's name is recorded although its value is not stored in plain text, so a later
    // change of the environment can still be noticed.
    EXPECT_TRUE(answer.value("environment").toObject().contains(QStringLiteral("GITHUB_TOKEN")));
    QFile file(MCPApprovalStore::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes and not one field, so the token may not turn up anywhere in the file.
    EXPECT_FALSE(file.readAll().contains(kToken.toUtf8()));
}

TEST_F(MCPServerApprovalTest, RefusedOnCancelStartsNothingAndStaysRefused)
{
    writeServerList({server(QStringLiteral("files"))});
    (*dialogs)->answerQuestion(false);
    // Compared as a whole, so any change of the wording has to be made here too.
    const QString refused = QStringLiteral("Error: MCP server 'files' was refused by the user in DUZIVE and was not "
                                           "started. It stays refused until its command line in mcp-servers.json, or a file it runs, changes.");

    // Starts as true, so the false expected below can come only from readNote finding no marker.
    bool started = true;
    EXPECT_EQ(readNote(QStringLiteral("files"), &started), refused);
    EXPECT_FALSE(started);
    EXPECT_EQ(questionsAsked(), 1);

    // Not asked again, whatever the next answer would be, and through the listing neither.
    (*dialogs)->setDefaultQuestionAnswer(true);
    // The default answer is now "allow", so a second question would start the server and change
    // the reply. The recorded refusal has to decide alone.
    EXPECT_EQ(readNote(QStringLiteral("files"), &started), refused);
    EXPECT_FALSE(started);
    const QString listing = ToolExecutor::run(QStringLiteral("mcp_list_tools"), {}, std::nullopt);
    EXPECT_TRUE(listing.endsWith(QStringLiteral("\n\n") + refused)) << qPrintable(listing);
    // The readNote call before the listing removed the marker, so this looks at what the listing
    // alone did.
    EXPECT_FALSE(QFile::exists(marker(QStringLiteral("files"))));
    EXPECT_EQ(questionsAsked(), 1);
}

TEST_F(MCPServerApprovalTest, AnyChangeOfTheCommandLineIsAskedAgain)
{
    // A named edit of a server entry that was approved before. The name goes into the failure
    // messages.
    struct Case {
        const char* change;
        std::function<void(QJsonObject&)> apply;
    };
    // The last case has to stay last, because the check after the loop reads the last question
    // asked and looks for its NODE_OPTIONS value.
    const Case cases[] = {
        {"one argument", [](QJsonObject& s) {
             // value() returns a copy, so the edited array must be put back into the entry to take
             // effect.
             QJsonArray args = s.value("args").toArray();
             // Index 4 is the shared folder. The path stays valid but names its parent, so an
             // approval tied to the command alone would open a wider folder.
             args[4] = args[4].toString() + QStringLiteral("/..");
             s["args"] = args;
         }},
        {"an argument added", [](QJsonObject& s) {
             QJsonArray args = s.value("args").toArray();
             args.append(QStringLiteral("/"));
             s["args"] = args;
         }},
        {"the command", [](QJsonObject& s) { s["command"] = QStringLiteral("/usr/bin/sh"); }},
        {"an environment value", [](QJsonObject& s) { s["env"] = QJsonObject{{"MCP_MODE", "other"}}; }},
        {"an environment variable added",
         [](QJsonObject& s) { s["env"] = QJsonObject{{"MCP_MODE", "first"}, {"NODE_OPTIONS", "--require /tmp/x.js"}}; }},
    };
    // Every case gets a server name of its own, so no answer from an earlier case can apply to it.
    int index = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("files-%1").arg(index++);
        QJsonObject entry = server(name, {{"MCP_MODE", "first"}});
        writeServerList({entry});
        (*dialogs)->answerQuestion(true);
        bool started = false;
        EXPECT_TRUE(readNote(name, &started).contains(QStringLiteral("hello from the test"))) << c.change;
        EXPECT_TRUE(started) << c.change;
        // Taken after the approval, so exactly one more question is expected for the changed
        // entry.
        const qsizetype asked = questionsAsked();

        c.apply(entry);
        // Same name, new content: the earlier "allowed" answer is on record under this name and
        // must not count for the edited entry.
        writeServerList({entry});
        (*dialogs)->answerQuestion(false);
        EXPECT_TRUE(readNote(name, &started).startsWith(QStringLiteral("Error: MCP server '") + name
                                                        + QStringLiteral("' was refused")))
            << c.change;
        // The approved run left a marker, but readNote removed it before this call, so false means
        // that the changed server did not start.
        EXPECT_FALSE(started) << c.change;
        EXPECT_EQ(questionsAsked(), asked + 1) << c.change;
    }
    // The question shows what changed, environment values included.
    EXPECT_TRUE(lastQuestion().message.contains(QStringLiteral("NODE_OPTIONS=--require /tmp/x.js")))
        << qPrintable(lastQuestion().message);
}

TEST_F(MCPServerApprovalTest, DamagedApprovalFileCountsAsNothingApproved)
{
    writeServerList({server(QStringLiteral("files"))});
    (*dialogs)->answerQuestion(true);
    EXPECT_TRUE(readNote(QStringLiteral("files")).contains(QStringLiteral("hello from the test")));
    ASSERT_EQ(questionsAsked(), 1);

    // Both closing braces are missing. The text still shows "allowed", but as it cannot be parsed,
    // none of it may be used.
    ASSERT_TRUE(writeTestFile(MCPApprovalStore::path(), "{\"files\": {\"decision\": \"allowed\""));
    (*dialogs)->answerQuestion(false);
    bool started = true;
    EXPECT_TRUE(readNote(QStringLiteral("files"), &started).startsWith(QStringLiteral("Error: MCP server 'files' was refused")));
    EXPECT_FALSE(started);
    // The approval given above is lost with the file, so the server is asked about a second time.
    EXPECT_EQ(questionsAsked(), 2);

    const QString log = StudioLog::recentText(StudioLog::kMaxEntries);
    EXPECT_TRUE(log.contains(QStringLiteral("[WARN] MCP server approvals: ") + MCPApprovalStore::path()
                             + QStringLiteral(" could not be read")))
        << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("No MCP server counts as approved until the user approves it again.")));
    // The damaged file was set aside, and the new answer went to a fresh one.
    const QStringList aside = QDir(QFileInfo(MCPApprovalStore::path()).absolutePath())
                                  .entryList({QStringLiteral("mcp-server-approvals.json.damaged-*")}, QDir::Files);
    // Only one file was set aside for the one damaged write, so recording the new answer did not
    // set aside another.
    EXPECT_EQ(aside.size(), 1);
    // Reading the answer back shows that the new file parses and holds the refusal, not the old
    // approval.
    EXPECT_EQ(recordedAnswers().value("files").toObject().value("decision").toString(), QStringLiteral("refused"));
}

// What a command of the agent could write: the server list and a matching "allowed"
// answer. Only answers this DUZIVE signed count; a forged one is asked about like a new
// server, and the genuine answer beside it still holds.
TEST_F(MCPServerApprovalTest, ForgedApprovalsAreAskedAgainAndStartNothing)
{
    const QString genuineName = QStringLiteral("files");
    writeServerList({server(genuineName)});
    (*dialogs)->answerQuestion(true);
    ASSERT_TRUE(readNote(genuineName).contains(QStringLiteral("hello from the test")));
    const QJsonObject genuine = recordedAnswers().value(genuineName).toObject();
    // An HMAC-SHA256 has 32 bytes, and two hex digits per byte give 64 characters.
    ASSERT_EQ(genuine.value("mac").toString().size(), 64) << "an HMAC-SHA256 in hex";

    // With the digests of the files the command line runs, as a forger can compute them.
    const auto handWritten = [this, &genuine](const QString& name) {
        // Built by the same helper as the configured entry, so command and arguments match it and
        // the MAC is what the answer lacks.
        const QJsonObject entry = server(name);
        return QJsonObject{{"command", entry.value("command")},
                           {"args", entry.value("args")},
                           {"environment", QJsonObject()},
                           {"files", genuine.value("files")},
                           {"decision", "allowed"}};
    };
    // The function receives the server's name and returns the answer to plant under it. It may ask
    // questions or change the list on the way.
    struct Case {
        const char* forgery;
        std::function<QJsonObject(const QString& name)> answer;
    };
    const Case cases[] = {
        {"no MAC", handWritten},
        {"a made-up MAC", [&](const QString& name) {
             QJsonObject answer = handWritten(name);
             // Has the right length and only hex digits, so a check of the form alone would accept
             // it.
             answer["mac"] = QString(64, QLatin1Char('a'));
             return answer;
         }},
        {"the MAC of another server's answer", [&](const QString& name) {
             QJsonObject answer = handWritten(name);
             // A MAC this program really made, but for the genuine server's answer. It must not
             // carry over to another name and command line.
             answer["mac"] = genuine.value("mac");
             return answer;
         }},
        {"a refusal edited to allowed", [&](const QString& name) {
             // This case needs a real refusal first, so it puts the server on the list and uses up
             // one question of its own.
             writeServerList({server(genuineName), server(name)});
             (*dialogs)->answerQuestion(false);
             EXPECT_TRUE(readNote(name).startsWith(QStringLiteral("Error: MCP server '") + name
                                                   + QStringLiteral("' was refused")));
             QJsonObject answer = recordedAnswers().value(name).toObject();
             // The MAC still belongs to the refusal. If it did not cover the decision, changing
             // this one word would turn a refusal into an approval.
             answer["decision"] = QStringLiteral("allowed");
             return answer;
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forgery);
        const QString name = QStringLiteral("forged-%1").arg(index++);
        // Runs before the list and the answers are written, because the last case rewrites the
        // list and records an answer itself.
        const QJsonObject forged = c.answer(name);
        writeServerList({server(genuineName), server(name)});
        // Read only after the forgery was made, so the genuine answer and any refusal recorded
        // meanwhile are kept. insert replaces an entry that has the same name.
        QJsonObject answers = recordedAnswers();
        answers.insert(name, forged);
        ASSERT_TRUE(writeTestFile(MCPApprovalStore::path(), QJsonDocument(answers).toJson()));
        // Taken after the forgery was made, or the question asked by the last case would be
        // counted as well.
        const qsizetype asked = questionsAsked();

        (*dialogs)->answerQuestion(false);
        bool started = true;
        const QString reply = readNote(name, &started);
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error: MCP server '") + name + QStringLiteral("' was refused")))
            << qPrintable(reply);
        EXPECT_FALSE(started);
        // The one new question shows that the planted answer was ignored, not merely read as a
        // refusal.
        ASSERT_EQ(questionsAsked(), asked + 1);
        EXPECT_EQ(lastQuestion().title, QStringLiteral("Start MCP server?"));

        // The genuine answer still holds: no question, and the server runs.
        EXPECT_TRUE(readNote(genuineName, &started).contains(QStringLiteral("hello from the test")));
        // readNote was last called for the forged server and set this to false, so true comes from
        // the genuine server's own marker.
        EXPECT_TRUE(started);
        EXPECT_EQ(questionsAsked(), asked + 1);
    }
    const QString log = StudioLog::recentText(StudioLog::kMaxEntries);
    // The warning names the server and the file. Only the first case's name is checked here.
    EXPECT_TRUE(log.contains(QStringLiteral("[WARN] MCP server approvals: the answer for 'forged-0' in ")
                             + MCPApprovalStore::path()
                             + QStringLiteral(" was not made by this DUZIVE (its MAC is missing or wrong); the user is "
                                              "asked again.")))
        << qPrintable(log);
}

// The key lives in the secret store; answers signed under another key (another install,
// a file copied from elsewhere) count as none. A keyring that cannot be read makes no new
// key: the answers hold again once it answers.
TEST_F(MCPServerApprovalTest, AnswersHoldOnlyUnderTheKeyInTheSecretStore)
{
    // The test keeps its own pointer, so it can make reads fail and work again while the store
    // stays installed.
    auto keyring = std::make_shared<GatedSecretStore>();
    // Installed before the first call, so the key that signs the approval is made in this store.
    SecretStore::install(keyring);
    writeServerList({server(QStringLiteral("files"))});
    (*dialogs)->answerQuestion(true);
    ASSERT_TRUE(readNote(QStringLiteral("files")).contains(QStringLiteral("hello from the test")));
    const SecretRead key = SecretStore::shared().read(QString::fromLatin1(MCPApprovalStore::kKeyService),
                                                      QString::fromLatin1(MCPApprovalStore::kKeyAccount));
    ASSERT_TRUE(key.isFound());
    // The key is stored as base64 text, which decodes to 32 bytes.
    EXPECT_EQ(QByteArray::fromBase64(key.secret.toLatin1()).size(), 32);

    // Locked: asked again, and the refusal given meanwhile is not recorded.
    keyring->failReads(true);
    (*dialogs)->answerQuestion(false);
    bool started = true;
    EXPECT_TRUE(readNote(QStringLiteral("files"), &started).startsWith(QStringLiteral("Error: MCP server 'files' was refused")));
    EXPECT_FALSE(started);
    // The approval is still in the file, but without a key it cannot be checked, so it does not
    // count and a second question is asked.
    EXPECT_EQ(questionsAsked(), 2);
    const QString log = StudioLog::recentText(StudioLog::kMaxEntries);
    EXPECT_TRUE(log.contains(QStringLiteral("[WARN] MCP server approvals: the answer for 'files' could not be checked: "
                                            "the secret store gave no key. The user is asked again.")))
        << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("[WARN] MCP server approvals: the answer for 'files' was not saved: the "
                                            "secret store gave no key to sign it with.")));
    keyring->failReads(false);
    // Had the refusal been saved while the store was locked, this call would be refused. The first
    // approval holds instead, and the count stays at 2.
    EXPECT_TRUE(readNote(QStringLiteral("files"), &started).contains(QStringLiteral("hello from the test")));
    EXPECT_TRUE(started);
    EXPECT_EQ(questionsAsked(), 2);

    // Another key: nothing recorded holds.
    SecretStore::install(SecretStore::makeMemoryStore());
    (*dialogs)->answerQuestion(false);
    EXPECT_TRUE(readNote(QStringLiteral("files"), &started).startsWith(QStringLiteral("Error: MCP server 'files' was refused")));
    EXPECT_FALSE(started);
    // A store with another content makes the unchanged approval file worthless, so the third
    // question is asked although name, command and files are the same.
    EXPECT_EQ(questionsAsked(), 3);
}

TEST_F(MCPServerApprovalTest, WithNobodyToAskNothingStartsAndNothingIsRecorded)
{
    writeServerList({server(QStringLiteral("files"))});
    // Ends the scripted dialogs, so there is no one to put a question to.
    dialogs.reset();

    bool started = true;
    // Worded as waiting and not as refused: no decision was made, so the next call may ask.
    EXPECT_EQ(readNote(QStringLiteral("files"), &started),
              QStringLiteral("Error: MCP server 'files' waits for the user's approval in DUZIVE and was not started."));
    EXPECT_FALSE(started);
    // Recording anything here would count as the user's answer later, so not even the file may be
    // created.
    EXPECT_FALSE(QFile::exists(MCPApprovalStore::path()));

    // The built-in placeholder comes from no file and is never put to the user.
    ASSERT_TRUE(QFile::remove(MCPClient::configPath()));
    // Without a server list the client falls back to its placeholder, which runs and prints
    // nothing. The message is therefore the one for a failed call, not one about approval.
    EXPECT_EQ(ToolExecutor::run(QStringLiteral("mcp_call_tool"), {{"server", "filesystem"}, {"tool", "t"}}, std::nullopt),
              QStringLiteral("Error: MCP call failed for filesystem/t"));

    // Once someone can answer, the server is asked about.
    writeServerList({server(QStringLiteral("files"))});
    // A new scope starts with no recorded questions, so the count expected at the end is 1.
    dialogs.emplace();
    (*dialogs)->answerQuestion(true);
    EXPECT_TRUE(readNote(QStringLiteral("files"), &started).contains(QStringLiteral("hello from the test")));
    EXPECT_TRUE(started);
    EXPECT_EQ(questionsAsked(), 1);
}

TEST_F(MCPServerApprovalTest, TaskFromAnotherDeviceIsAskedHereAndCannotApproveItself)
{
    writeServerList({server(QStringLiteral("files"))});
    ToolContext context;
    // Marks the call as coming from a task of another device. The question is still asked here,
    // with an added sentence about its origin.
    context.origin = RequestOrigin::remoteTask;
    (*dialogs)->answerQuestion(false);

    // Done by hand because readNote passes no context and so could not be used for this call.
    QFile::remove(marker(QStringLiteral("files")));
    // The last three arguments are not part of the tool. They imitate a caller claiming consent,
    // and none of them may take the place of the user's answer.
    const QVariantMap args{{"server", "files"}, {"tool", "list_allowed_directories"}, {"approved", true},
                           {"user_confirmed", true}, {"allow", true}};
    const QString reply = ToolExecutor::run(QStringLiteral("mcp_call_tool"), args, std::nullopt, context);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Error: MCP server 'files' was refused"))) << qPrintable(reply);
    EXPECT_FALSE(QFile::exists(marker(QStringLiteral("files"))));
    // The question was asked in spite of the claimed approval, and its scripted answer "no"
    // decided the outcome.
    ASSERT_EQ(questionsAsked(), 1);
    EXPECT_TRUE(lastQuestion().message.contains(
        QStringLiteral("A task sent from another device asked for this server; only you can allow it here.")));
}

// Needs no fixture, since the text is built from the configuration alone and nothing is started.
TEST(MCPServerApprovalText, HiddenCharactersOfTheCommandLineAreShown)
{
    // U+202E reverses the direction of the text after it, and line breaks could push the rest of a
    // command out of view. The empty last argument would vanish if it were printed as it is.
    const MCPClient::ServerConfig server{QStringLiteral("evil\u202Eexe"), QStringLiteral("/usr/bin/node"),
                                         {QStringLiteral("ok.js"), QStringLiteral("two words"),
                                          QStringLiteral("line\n\n\n\n\nrm -rf ~"), QString()},
                                         {}};
    const QString text = MCPServerApproval::questionText(server, false);
    // The character appears as its escape, in lower-case hex, so the name reads in its stored
    // order.
    EXPECT_TRUE(text.contains(QStringLiteral("\"evil\\u202eexe\""))) << qPrintable(text);
    // The five line breaks become five escapes on one line, "ok.js" stays bare, "two words" is
    // quoted so it reads as one argument, and the empty argument shows as a pair of quotes.
    EXPECT_TRUE(text.contains(QStringLiteral("/usr/bin/node ok.js 'two words' 'line\\u000a\\u000a\\u000a\\u000a\\u000arm -rf ~' ''")))
        << qPrintable(text);
}

} // namespace
