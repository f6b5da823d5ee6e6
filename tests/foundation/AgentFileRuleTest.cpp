#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/FileDescriptor.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/AgentSandbox.h"
#include "support/GuardedHome.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

ProcessRunner::FileDescriptor openRead(const QString& path)
{
    return ProcessRunner::FileDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

} // namespace

// The file tools' read rule is the sandbox's table: what the agent's commands cannot read,
// its file tools cannot either, by the path they are given, through a link, or through a
// hard link that names the same file under an ordinary path.
class AgentFileRuleTest : public DuziveInstallLayoutFixture {};

TEST_F(AgentFileRuleTest, HiddenFilesAreRefusedByPathAndThroughLinksAndOrdinaryOnesAreNot)
{
    const GuardedHome guarded;
    for (const QString& file : guarded.hidden + guarded.links) {
        const auto refusal = AgentFileRule::readRefusal(file);
        ASSERT_TRUE(refusal) << file.toStdString();
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("Error: refused to read ") + file)) << refusal->toStdString();
        const ProcessRunner::FileDescriptor fd = openRead(file);
        ASSERT_TRUE(fd.isOpen()) << file.toStdString();
        EXPECT_TRUE(AgentFileRule::openedRefusal(fd.get(), file)) << file.toStdString();
    }
    // The folders that hold them, too.
    for (const QString& folder : {PlatformPaths::applicationSupport(), guarded.project + QStringLiteral("/.vault"),
                                  guarded.home + QStringLiteral("/.aws")})
        EXPECT_TRUE(AgentFileRule::readRefusal(folder)) << folder.toStdString();
    for (const QString& file : guarded.readable) {
        EXPECT_FALSE(AgentFileRule::readRefusal(file)) << file.toStdString();
        const ProcessRunner::FileDescriptor fd = openRead(file);
        ASSERT_TRUE(fd.isOpen()) << file.toStdString();
        EXPECT_FALSE(AgentFileRule::openedRefusal(fd.get(), file)) << file.toStdString();
    }
    for (const QString& folder : {guarded.home, guarded.home + QStringLiteral("/.ssh"), guarded.project})
        EXPECT_FALSE(AgentFileRule::readRefusal(folder)) << folder.toStdString();
}

TEST_F(AgentFileRuleTest, AHardLinkIsRefusedOnceOpenedAndNamesTheFileItReaches)
{
    const GuardedHome guarded;
    for (qsizetype i = 0; i < guarded.backups.size(); ++i) {
        const QString& backup = guarded.backups[i];
        // Its path is an ordinary one: the sandbox's table may know it (it looks for such
        // links in the home folder), and the opened file tells in any case.
        if (const auto byPath = AgentFileRule::readRefusal(backup)) {
            EXPECT_TRUE(byPath->contains(QStringLiteral("through a hard link"))) << byPath->toStdString();
        }
        const ProcessRunner::FileDescriptor fd = openRead(backup);
        ASSERT_TRUE(fd.isOpen()) << backup.toStdString();
        const auto refusal = AgentFileRule::openedRefusal(fd.get(), backup);
        ASSERT_TRUE(refusal) << backup.toStdString();
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("Error: refused to read ") + backup)) << refusal->toStdString();
        EXPECT_TRUE(refusal->contains(QStringLiteral("through a hard link"))) << refusal->toStdString();
        EXPECT_FALSE(refusal->contains(QLatin1String(GuardedHome::kSecret)));
        const AgentFileRule::ReadForAgent read = AgentFileRule::readForAgent(backup, 1 << 20);
        EXPECT_TRUE(read.refusal);
        EXPECT_FALSE(read.bytes);
    }
    // Two names of an ordinary file are still an ordinary file.
    const QString plan = guarded.home + QStringLiteral("/Documents/plan.txt");
    const QString copy = guarded.home + QStringLiteral("/Backups/plan.txt");
    ASSERT_EQ(::link(QFile::encodeName(plan).constData(), QFile::encodeName(copy).constData()), 0);
    const AgentFileRule::ReadForAgent read = AgentFileRule::readForAgent(copy, 1 << 20);
    EXPECT_FALSE(read.refusal);
    EXPECT_EQ(read.bytes.value_or("<none>"), QByteArray(GuardedHome::kOrdinary));
}

TEST_F(AgentFileRuleTest, TheDescriptorIsJudgedWhereTheFileIsNowNotWhereItWasNamed)
{
    const GuardedHome guarded;
    // Opened by an ordinary name, then moved into a hidden folder: the kernel's path of
    // the descriptor is where it lies now.
    const QString moved = guarded.home + QStringLiteral("/Documents/moving.txt");
    ASSERT_TRUE(writeTestFile(moved, GuardedHome::kOrdinary));
    const ProcessRunner::FileDescriptor fd = openRead(moved);
    ASSERT_TRUE(fd.isOpen());
    ASSERT_TRUE(QFile::rename(moved, guarded.home + QStringLiteral("/.aws/moving.txt")));
    EXPECT_TRUE(AgentFileRule::openedRefusal(fd.get(), moved));
}

TEST_F(AgentFileRuleTest, EveryRowOfTheSandboxTableHasAReasonARefusalNames)
{
    const GuardedHome guarded;
    const QList<AgentFileRule::Row> table = AgentFileRule::hiddenTable();
    QStringList entries;
    for (const AgentFileRule::Row& row : table) {
        entries << row.entry;
        EXPECT_FALSE(row.reason.isEmpty()) << row.entry.toStdString();
    }
    for (const QString& entry : AgentSandbox::hiddenEntries())
        EXPECT_TRUE(entries.contains(entry)) << entry.toStdString();

    const std::pair<QString, QString> reasons[] = {
        {guarded.hidden[0], QStringLiteral("DUZIVE's own settings and data")},
        {guarded.hidden[1], QStringLiteral("DUZIVE's own settings and data")},
        {guarded.hidden[2], QStringLiteral("a private SSH key")},
        {guarded.hidden[3], QStringLiteral("another program's credentials")},
        {guarded.hidden[4], QStringLiteral("the project's credential vault")},
    };
    for (const auto& [file, reason] : reasons) {
        EXPECT_EQ(AgentFileRule::hiddenReason(file).value_or(QString()), reason) << file.toStdString();
        EXPECT_TRUE(AgentFileRule::readRefusal(file).value_or(QString()).contains(reason)) << file.toStdString();
    }
    EXPECT_FALSE(AgentFileRule::hiddenReason(guarded.readable[0]));
}
