/*
 * Checks how a failed job's message becomes a note in the project memory file, and that a key
 * typed by the user or quoted in a failure stays out of both that file and the log. The tests
 * write through ProjectMemoryStore under the fixture's root, then read back either with load or as
 * raw bytes.
 */
#include "workspace/ProjectMemoryFixture.h"

#include "services/foundation/StudioLog.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QFile>

namespace {

using ProjectMemoryJobFailureTest = ProjectMemoryFixture;

QByteArray fileOf(const QString& root)
{
    // A file that cannot be opened reads as empty, so a check that some text is absent would pass
    // on a missing file too. Pair it with a check that some text is present.
    QFile file(ProjectMemoryStore::memoryFilePath(root));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ProjectMemoryJobFailureTest, AFailedJobIsANoteCutAt600Characters)
{
    ProjectMemoryStore::saveJobFailure(QString(), QStringLiteral("Build"), QStringLiteral("boom")); // nothing
    // The limit counts the failure text alone, not the prefix before it: 600 a's are kept, and a
    // single b in the note would show a cut made too late.
    const QString failure = QString(600, u'a') + QString(400, u'b');
    ProjectMemoryStore::saveJobFailure(root, QStringLiteral("Build the app"), failure);
    const ProjectMemoryStore::Memory memory = ProjectMemoryStore::load(root);
    ASSERT_EQ(memory.notes.size(), 1);
    EXPECT_EQ(memory.notes.first().text, QStringLiteral("Mission job failed — Build the app: ") + QString(600, u'a'));

    // The same failure again adds nothing, but the file is written anyway.
    QFile::remove(ProjectMemoryStore::memoryFilePath(root));
    ProjectMemoryStore::Memory kept;
    kept.append(memory.notes.first());
    ProjectMemoryStore::save(root, kept);
    ProjectMemoryStore::saveJobFailure(root, QStringLiteral("Build the app"), failure);
    EXPECT_EQ(ProjectMemoryStore::load(root).notes.size(), 1);
}

TEST_F(ProjectMemoryJobFailureTest, SecretsInRulesAndFailuresNeverReachTheFileOrTheLog)
{
    const QString key = QStringLiteral("sk-proj-") + QString(40, u'Q');
    const std::optional<QString> lines =
        ProjectMemoryStore::capture(QStringLiteral("remember this: the api key is ") + key, root);
    ASSERT_TRUE(lines);
    EXPECT_FALSE(lines->contains(key));
    ProjectMemoryStore::saveJobFailure(root, QStringLiteral("Deploy"), QStringLiteral("401 for key ") + key);
    EXPECT_FALSE(fileOf(root).contains(key.toUtf8()));
    // The marker proves that the file was written and read, which the absence check before it
    // cannot do.
    EXPECT_TRUE(fileOf(root).contains("[SECRET_REDACTED]"));
    EXPECT_FALSE(StudioLog::recentText(50).contains(key));
}

} // namespace
