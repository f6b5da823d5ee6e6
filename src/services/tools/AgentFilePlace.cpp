#include "services/tools/AgentFilePlace.h"

#include "platform/PathText.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/SafetyGate.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain of links longer than this is no file the user set up by hand.
constexpr int kLinkHops = 8;

std::optional<QString> linkTarget(int folderFd, const QByteArray& name)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folderFd, name.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
}

} // namespace

AgentFilePlace::AgentFilePlace(const QString& path, bool makeRoot) : m_path(path)
{
    const QString root = AgentSandbox::writableRootHolding(path);
    if (root.isEmpty()) {
        m_failure = path + QStringLiteral(" lies outside the folders the agent may change");
        return;
    }
    m_relative = path.mid(root.size() + 1);
    const qsizetype slash = m_relative.indexOf(u'/');
    m_scope = slash < 0 ? root : PathText::join(root, m_relative.left(slash));
    if (makeRoot)
        QDir().mkpath(root);
    m_root.emplace(root);
    if (const auto& why = m_root->failure())
        m_failure = why->text();
}

std::optional<QString> AgentFilePlace::followLastLink()
{
    for (int hop = 0; hop < kLinkHops; ++hop) {
        if (m_relative.isEmpty())
            return std::nullopt;
        const BeneathRoot::Parent parent = m_root->openParent(m_relative, false);
        if (parent.failure)
            return parent.failure->error == ENOENT ? std::nullopt : std::optional<QString>(failureText(*parent.failure));
        struct stat info {};
        if (::fstatat(parent.folder.get(), parent.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISLNK(info.st_mode))
            return std::nullopt;
        const std::optional<QString> target = linkTarget(parent.folder.get(), parent.name);
        if (!target)
            return QStringLiteral("cannot read the link ") + m_root->full(m_relative);
        // The folders on the way were opened without following links, so the target's
        // text means what the kernel would make of it.
        const QString folder = m_root->full(PathText::parent(m_relative));
        const QString reached = QDir::cleanPath(QDir::isAbsolutePath(*target) ? *target : folder + u'/' + *target);
        if (reached == m_scope || !PathText::liesUnder(reached, m_scope))
            return QStringLiteral("refused to write ") + m_path + QStringLiteral(": it is a link to ") + *target
                + QStringLiteral(", which lies outside ") + m_scope;
        if (const SafetyGate::Assessment rule = SafetyGate::assessWrite(reached); rule.blocked)
            return QStringLiteral("refused to write ") + m_path + QStringLiteral(": it is a link to ") + reached
                + QStringLiteral(" (") + rule.reason + u')';
        m_relative = reached.mid(m_root->path().size() + 1);
    }
    return QStringLiteral("refused to write ") + m_path + QStringLiteral(": it is a chain of more than ")
        + QString::number(kLinkHops) + QStringLiteral(" links");
}

QString AgentFilePlace::failureText(const BeneathRoot::Failure& failure) const
{
    if (failure.link)
        return m_path + QStringLiteral(" changed while the tool was working on it: ") + failure.at
            + QStringLiteral(" is now a link, and the file tools follow no link inside the workspace");
    if (failure.error == ENOTDIR)
        return QStringLiteral("a file is in the way at ") + failure.at;
    return failure.text();
}
