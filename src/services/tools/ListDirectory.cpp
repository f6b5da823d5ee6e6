#include "services/tools/ListDirectory.h"

#include "platform/FileDescriptor.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ToolExecutor {

namespace {

struct Listed {
    QString name;
    bool folder = false;
};

// The entries of the folder open as `fd`, read from that descriptor: the folder the rule
// judged is the one listed, whatever its path names by now. Nothing when it cannot be read.
std::optional<QList<Listed>> entriesOf(int fd)
{
    const int own = ::dup(fd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (dir == nullptr) {
        if (own >= 0)
            ::close(own);
        return std::nullopt;
    }
    QList<Listed> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if ((name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0))
            continue;
        // A link to a folder counts as a folder.
        struct stat info {};
        const bool folder = ::fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        entries.append({QFile::decodeName(name), folder});
    }
    ::closedir(dir);
    return entries;
}

} // namespace

ToolResult listDirectory(const QString& path)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (folder.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: ") + folder);
    const AgentFileRule::Snapshot rule;
    if (auto refusal = rule.readRefusal(folder))
        return ToolResult::failure(*refusal);
    const ProcessRunner::FileDescriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return ToolResult::failure(QStringLiteral("Error: ") + folder);
    if (auto refusal = rule.openedRefusal(fd.get(), folder))
        return ToolResult::failure(*refusal);
    std::optional<QList<Listed>> entries = entriesOf(fd.get());
    if (!entries)
        return ToolResult::failure(QStringLiteral("Error: ") + folder);
    std::sort(entries->begin(), entries->end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });

    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList lines;
    lines.reserve(entries->size());
    for (const Listed& entry : *entries) {
        // The name of what the agent cannot read is no secret; saying so up front saves
        // the model a refused call.
        const bool hidden = rule.readRefusal(base + entry.name).has_value();
        lines.append((entry.folder ? QStringLiteral("📁 ") : QStringLiteral("📄 ")) + entry.name
                     + (hidden ? QStringLiteral(" (hidden from the agent)") : QString()));
    }
    return ToolResult::success(capOutput(lines.join(u'\n')));
}

} // namespace ToolExecutor
