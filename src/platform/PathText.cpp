#include "platform/PathText.h"

namespace PathText {

QString join(const QString& base, const QString& component)
{
    if (component.isEmpty())
        return base;
    if (base.isEmpty())
        return component;
    QString head = base;
    while (head.size() > 1 && head.endsWith(u'/'))
        head.chop(1);
    qsizetype skip = 0;
    while (skip < component.size() && component.at(skip) == u'/')
        ++skip;
    const QString tail = component.mid(skip);
    if (tail.isEmpty())
        return head;
    if (head == QLatin1String("/"))
        return head + tail;
    return head + u'/' + tail;
}

bool liesUnder(const QString& path, const QString& root)
{
    if (root.isEmpty())
        return false;
    if (path == root)
        return true;
    return path.size() > root.size() && path.startsWith(root) && path.at(root.size()) == u'/';
}

bool liesUnderAny(const QString& path, const QStringList& roots)
{
    for (const QString& root : roots) {
        if (liesUnder(path, root))
            return true;
    }
    return false;
}

QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString withoutExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.left(dot) : path;
}

} // namespace PathText
