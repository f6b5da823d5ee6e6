#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "services/foundation/SafetyGate.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

using namespace SafetyGate;

class SafetyGateTest : public DuziveInstallLayoutFixture {
protected:
    QList<ScriptedDialogs::Asked> questions() const { return dialogs->asked(ScriptedDialogs::Kind::Question); }
    QString projects() const { return inHome("DUZIVE/Projects"); }

    ScriptedDialogs::Scope dialogs;
};

TEST_F(SafetyGateTest, TerminalAssessmentTable)
{
    const struct {
        QString command;
        Risk risk;
        QString reason;
        bool blocked;
    } cases[] = {
        {"rm -rf /Users/me/Projects/App", Risk::High, "Blocked destructive system command", true},
        {"rm -rf /", Risk::High, "Blocked destructive system command", true},
        {"cd x && rm -rf /*", Risk::High, "Blocked destructive system command", true},
        {"sudo rm -rf /", Risk::High, "Blocked destructive system command", true},
        {"mkfs.ext4 /dev/sdb1", Risk::High, "Blocked destructive system command", true},
        {"dd if=/dev/zero of=disk.img", Risk::High, "Blocked destructive system command", true},
        {"FORMAT C:", Risk::High, "Blocked destructive system command", true},
        {"diskutil eraseDisk JHFS+ X disk2", Risk::High, "Blocked destructive system command", true},
        {"echo hi; :(){ :|:& };:", Risk::High, "Blocked destructive system command", true},
        {"sudo rm file", Risk::High, "Blocked sudo destructive command", true},
        {"sudo dd of=x", Risk::High, "Blocked sudo destructive command", true},
        {"rm -rf \"/System\"", Risk::High, "Blocked delete on protected path: /System", true},
        {"rm -rf '/usr/bin'", Risk::High, "Blocked delete on protected path: /usr/bin", true},
        {"rm -rf \"/etc\"", Risk::High, "Blocked delete on protected path: /etc", true},
        {"rm -rf \"/../System\"", Risk::High, "Blocked delete on protected path: /../System", true},
        {"rm -rf ./build", Risk::High, "Recursive delete requires confirmation", false},
        {"  RM -RF ~/x  ", Risk::High, "Recursive delete requires confirmation", false},
        {"farm -rf x", Risk::High, "Recursive delete requires confirmation", false},
        {"sudo ls", Risk::High, "sudo command", false},
        {"chmod +x run.sh", Risk::Medium, "Permission change", false},
        {"chown me file", Risk::Medium, "Permission change", false},
        {"ls -la", Risk::Low, "read/safe shell", false},
        {"diskutil list", Risk::Low, "read/safe shell", false},
        {"echo ':(){'", Risk::Low, "read/safe shell", false},
        // Unicode white space and letters, as ICU reads \s and \b.
        {QStringLiteral("rm\u00A0-rf /opt/app"), Risk::High, "Blocked destructive system command", true},
        {QStringLiteral("rm -rf\u2003/"), Risk::High, "Blocked destructive system command", true},
        {QStringLiteral("\u00E4rm -rf /x"), Risk::High, "Recursive delete requires confirmation", false},
        {QStringLiteral("\u00FCmkfs x"), Risk::Low, "read/safe shell", false},
    };
    for (const auto& c : cases) {
        const Assessment a = assessTerminal(c.command, QStringLiteral("/tmp"));
        EXPECT_EQ(a, (Assessment{c.risk, c.reason, c.blocked})) << c.command.toStdString() << " -> "
                                                                  << a.reason.toStdString();
    }
}

TEST_F(SafetyGateTest, ProtectedSystemPaths)
{
    for (const char* path : {"/", "/Users", "/users", "/USERS", "/System/Library", "/usr/bin/x", "/bin",
                             "/Library/Apple/x", "/private/var/root", "C:\\Windows\\System32\\drivers",
                             "c:/windows/system32x", "/etc/hosts", "/usr/local/x", "/boot", "/proc/1", "/sys/x",
                             "/dev/sda"})
        EXPECT_TRUE(isProtectedPath(path)) << path;
    for (const char* path : {"/Users/me", "/usr2", "/binary", "/etcetera", "/tmp/x", "~/DUZIVE/Projects/A"})
        EXPECT_FALSE(isProtectedPath(path)) << path;
}

TEST_F(SafetyGateTest, WriteAssessments)
{
    EXPECT_EQ(assessWrite("/usr/bin/x"), (Assessment{Risk::High, "Protected system path", true}));
    EXPECT_EQ(assessWrite("/etc/hosts"), (Assessment{Risk::High, "Protected system path", true}));
    EXPECT_EQ(assessWrite("/srv/hosts"), (Assessment{Risk::High, "Outside DUZIVE workspace", true}));
    EXPECT_EQ(assessWrite(projects() + "/VirovedAruzaz/Sources/App.swift"),
              (Assessment{Risk::High, "Protected DUZIVE master source", true}));
    EXPECT_EQ(assessWrite("~/DUZIVE/Projects/App/a.txt"),
              (Assessment{Risk::Medium, "Write " + projects() + "/App/a.txt", false}));

    EXPECT_EQ(gateWrite(projects() + "/App/a.txt", false), std::nullopt);
    EXPECT_EQ(gateWrite("/srv/hosts", true), "❌ Safety gate: Outside DUZIVE workspace");
    EXPECT_TRUE(questions().isEmpty()) << "writes never ask";
}

TEST_F(SafetyGateTest, WriteThroughLinkOutOfProjectsIsRefused)
{
    QTemporaryDir outside(QStringLiteral("/tmp/gate-target-XXXXXX"));
    ASSERT_TRUE(outside.isValid());
    makeDir(projects());
    ASSERT_TRUE(QFile::link(outside.path(), projects() + "/escape"));
    EXPECT_EQ(gateWrite(projects() + "/escape/payload.sh", true), "❌ Safety gate: Outside DUZIVE workspace");

    dialogs->setDefaultQuestionAnswer(true);
    EXPECT_EQ(gateDelete(projects() + "/escape/data", false), "❌ Safety gate: Protected path");
    EXPECT_TRUE(questions().isEmpty());
}

TEST_F(SafetyGateTest, DeletesAlwaysAskUnlessConfirmed)
{
    makeDir(projects() + "/App");
    EXPECT_EQ(assessDelete("~/Desktop/x"), (Assessment{Risk::High, "Protected path", true}));
    EXPECT_EQ(assessDelete("/srv/x"), (Assessment{Risk::High, "Protected path", true}));
    EXPECT_EQ(assessDelete("/"), (Assessment{Risk::High, "Protected system path", true}));
    EXPECT_EQ(assessDelete(projects() + "/App"), (Assessment{Risk::High, "Delete " + projects() + "/App", false}));

    dialogs->answerQuestion(false);
    EXPECT_EQ(gateDelete("~/DUZIVE/Projects/App", false), "❌ Safety gate: delete cancelled");
    ASSERT_EQ(questions().size(), 1);
    const auto asked = questions().front();
    EXPECT_EQ(asked.title, "Delete project/folder?");
    EXPECT_EQ(asked.message, "Delete permanently?\n" + projects() + "/App");
    EXPECT_EQ(asked.buttons, (QStringList{"Allow", "Cancel"}));

    EXPECT_EQ(gateDelete(projects() + "/App", true), std::nullopt);
    EXPECT_EQ(questions().size(), 1) << "confirmed deletes do not ask";
    EXPECT_EQ(gateDelete("~/Desktop/x", true), "❌ Safety gate: Protected path");

    dialogs->answerQuestion(true);
    EXPECT_EQ(gateDelete(projects() + "/App", false), std::nullopt);
    EXPECT_EQ(questions().size(), 2);
}

TEST_F(SafetyGateTest, TerminalGateAsksOnlyForUnconfirmedHighRisk)
{
    EXPECT_EQ(gateTerminal("ls -la", std::nullopt, false), std::nullopt);
    EXPECT_EQ(gateTerminal("chmod +x run.sh", std::nullopt, false), std::nullopt);
    EXPECT_EQ(gateTerminal("rm -rf ./build", std::nullopt, true), std::nullopt);
    EXPECT_EQ(gateTerminal("rm -rf /", std::nullopt, true), "❌ Safety gate: Blocked destructive system command");
    EXPECT_TRUE(questions().isEmpty());

    EXPECT_EQ(gateTerminal("sudo ls", std::nullopt, false), "❌ Safety gate: user cancelled high-risk command");
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(questions().front().title, "Run high-risk command?");
    EXPECT_EQ(questions().front().message, "sudo command\n\nsudo ls");
    EXPECT_EQ(questions().front().buttons, (QStringList{"Allow", "Cancel"}));

    dialogs->answerQuestion(true);
    EXPECT_EQ(gateTerminal("rm -rf ./build", QStringLiteral("/tmp"), false), std::nullopt);
}

TEST_F(SafetyGateTest, DialogShowsFirst200CharactersOfUntrimmedCommand)
{
    const QString command = QStringLiteral("  rm -rf ./") + QString(1000, u'é');
    gateTerminal(command, std::nullopt, false);
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(questions().front().message,
              "Recursive delete requires confirmation\n\n" + command.left(200));
}

TEST_F(SafetyGateTest, QuestionFromWorkerIsAskedOnMainThread)
{
    makeDir(projects() + "/App");
    dialogs->answerQuestion(true);
    QFuture<std::optional<QString>> run =
        QtConcurrent::run([path = projects() + "/App"] { return gateDelete(path, false); });
    while (!run.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(run.result(), std::nullopt);
    EXPECT_EQ(questions().size(), 1);
}

TEST(SafetyGateRisk, RawValues)
{
    for (Risk risk : {Risk::Low, Risk::Medium, Risk::High})
        EXPECT_EQ(riskFromRaw(toRaw(risk)), risk);
    EXPECT_EQ(toRaw(Risk::Medium), "medium");
    EXPECT_EQ(riskFromRaw("severe"), std::nullopt);
}
