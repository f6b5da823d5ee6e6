// Promoting a built sandbox over the program's own source.

#include "services/foundation/SandboxManager.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "services/foundation/RunningBundle.h"

#include <QDir>
#include <QFileInfo>

namespace SandboxManager {

ApplyResult applyChangesToMaster(const std::optional<QString>& sandbox)
{
    const std::optional<QString> source = sandbox ? sandbox : activeSandboxPath();
    if (!source || source->isEmpty() || !QFileInfo::exists(*source))
        return {false, QStringLiteral("❌ No sandbox to apply. Run **build duzive** first.")};

    const QString master = masterPath();
    const QString backup =
        master + QStringLiteral(".pre-apply-") + QString::number(qint64(DateCodec::toUnixSeconds(Clock::shared().now())));
    bool moved = false;
    if (QFileInfo::exists(master) || QFileInfo(master).isSymLink()) {
        // Never onto an existing backup: a second apply in the same second keeps the master.
        moved = !QFileInfo::exists(backup) && QDir().rename(master, backup);
        if (!moved)
            return {false, QStringLiteral("❌ Apply to master failed: \"") + QFileInfo(master).fileName()
                               + QStringLiteral("\" couldn't be moved to \"") + QFileInfo(backup).fileName()
                               + QStringLiteral("\".")};
    }
    if (const tl::expected<void, QString> copied = RunningBundle::copyFolder(*source, master); !copied) {
        // A half-copied master is worse than the old one: put the old one back.
        QDir(master).removeRecursively();
        if (moved)
            QDir().rename(backup, master);
        return {false, QStringLiteral("❌ Apply to master failed: ") + copied.error()};
    }
    return {true, QStringLiteral("✅ **Applied sandbox changes to master**\n\nMaster: `") + master
                      + QStringLiteral("`\nBackup of previous master: `") + backup
                      + QStringLiteral("`\n\nRebuild and reinstall DUZIVE to pick up changes.")};
}

} // namespace SandboxManager
