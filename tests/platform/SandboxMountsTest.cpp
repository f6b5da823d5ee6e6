#include "platform/Sandbox.h"
#include "platform/SandboxMounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Whether the file reads empty through the null device bound over it.
bool readsEmpty(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    ::close(fd);
    return got == 0;
}

} // namespace

// An entry that goes away between the plan and the child's mounts (a socket whose program
// closed it as the command started) is left out: the command still starts, and the
// entries still there are hidden.
TEST(SandboxMountsTest, AnEntryGoneBeforeItsMaskIsLeftOutAndTheRestAreHidden)
{
    if (!Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gone = dir.filePath(QStringLiteral("gone.sock"));
    const QString kept = dir.filePath(QStringLiteral("kept.key"));
    const QString folder = dir.filePath(QStringLiteral("state"));
    ASSERT_TRUE(writeFile(gone, "x") && writeFile(kept, "secret") && QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/token"), "secret"));

    Sandbox::Policy policy;
    policy.masked = {gone, kept, folder};
    SandboxMounts::Plan plan;
    plan.masks = SandboxMounts::masksOf(policy);
    plan.mapOwnIds();
    ASSERT_EQ(plan.masks.size(), 3u);
    ASSERT_TRUE(QFile::remove(gone));
    const QByteArray keptPath = QFile::encodeName(kept);
    const QByteArray tokenPath = QFile::encodeName(folder + QStringLiteral("/token"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SandboxInit::Step stage = SandboxInit::Step::setup;
        if (!SandboxMounts::apply(plan, stage))
            ::_exit(2);
        ::_exit(readsEmpty(keptPath.constData()) && ::access(tokenPath.constData(), F_OK) != 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the mounts failed; 3: a kept entry was not hidden";
}

// An entry behind a folder the command's namespace may not search (another user's
// runtime folder, seen by root outside) cannot be masked and cannot be reached either:
// it is left out, and the command still starts with the rest hidden.
TEST(SandboxMountsTest, AnEntryTheNamespaceCannotReachIsLeftOut)
{
    if (!Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString closed = dir.filePath(QStringLiteral("other-user"));
    const QString kept = dir.filePath(QStringLiteral("kept.key"));
    ASSERT_TRUE(QDir().mkpath(closed) && writeFile(closed + QStringLiteral("/bus"), "x") && writeFile(kept, "secret"));
    const QByteArray closedPath = QFile::encodeName(closed);
    if (::chown(closedPath.constData(), 65534, 65534) != 0 || ::chmod(closedPath.constData(), 0700) != 0)
        GTEST_SKIP() << "only root can hand a folder to another user here";

    Sandbox::Policy policy;
    policy.masked = {closed + QStringLiteral("/bus"), kept};
    SandboxMounts::Plan plan;
    plan.masks = SandboxMounts::masksOf(policy);
    plan.mapOwnIds();
    ASSERT_EQ(plan.masks.size(), 2u);
    const QByteArray keptPath = QFile::encodeName(kept);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SandboxInit::Step stage = SandboxInit::Step::setup;
        if (!SandboxMounts::apply(plan, stage))
            ::_exit(2);
        ::_exit(readsEmpty(keptPath.constData()) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the mounts failed; 3: a kept entry was not hidden";
    EXPECT_EQ(::chown(closedPath.constData(), ::geteuid(), ::getegid()), 0);
}
