/*
 * Keeps a normalised path as plain text and answers questions about it by string work alone. The
 * guard runs in the constructor that takes a text; joined() and parent() build their results
 * through the Made constructor, which stores the text as handed in and so skips the guard.
 */
#include "services/foundation/WorkspacePath.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>

namespace {

// QDir::cleanPath, with ".." at the root kept at the root as the guard keeps it.
QString cleaned(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    // cleanPath can leave leading ".." parts on an absolute path, so each pass drops one:
    // "/../../a" becomes "/../a", then "/a".
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    if (clean == QLatin1String("/.."))
        clean = QStringLiteral("/");
    return clean;
}

} // namespace

WorkspacePath::WorkspacePath(const QString& text)
    : m_text(WorkspaceBoundaryGuard::normalizeWorkspacePath(text))
{
}

WorkspacePath::WorkspacePath(Made, QString text)
    : m_text(std::move(text))
{
}

std::optional<WorkspacePath> WorkspacePath::from(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return WorkspacePath(*text);
}

WorkspacePath WorkspacePath::joined(const QString& relative) const
{
    if (m_text.isEmpty())
        return {};
    // Nothing here expands a "~": only a path's first character could mean a home folder.
    return WorkspacePath(Made{}, cleaned(PathText::join(m_text, relative)));
}

WorkspacePath WorkspacePath::parent() const
{
    if (m_text.isEmpty() || m_text == QLatin1String("/"))
        return {};
    return WorkspacePath(Made{}, PathText::parent(m_text));
}

QString WorkspacePath::name() const
{
    return m_text == QLatin1String("/") ? QString() : PathText::lastComponent(m_text);
}

bool WorkspacePath::contains(const WorkspacePath& other) const
{
    // The root already ends in its separator, so it is tested apart: a text starting with "/" is
    // inside, an empty or relative one is not.
    if (m_text == QLatin1String("/"))
        return other.m_text.startsWith(u'/');
    return PathText::liesUnder(other.m_text, m_text);
}

std::optional<QString> WorkspacePath::relativeTo(const WorkspacePath& base) const
{
    if (!base.contains(*this))
        return std::nullopt;
    if (m_text == base.m_text)
        return QString();
    // Skips the base and the separator after it: "/a/b/c" seen from "/a" starts at index 3 and
    // gives "b/c". The base "/" is its own separator, so only one character goes.
    return m_text.mid(base.m_text == QLatin1String("/") ? 1 : base.m_text.size() + 1);
}
