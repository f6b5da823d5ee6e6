/*
 * Replaces «Key» marks in a single pass from left to right; inserted values are not scanned again,
 * so marks inside a value stay as text.
 */
#include "services/distribution/WindowsPortTemplateFill.h"

namespace WindowsPortTemplateFill {

QString fill(QStringView text, const QHash<QString, QString>& values)
{
    static const QChar open(0x00AB);
    static const QChar close(0x00BB);
    QString filled;
    filled.reserve(text.size() + 256);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(close, start + 1);
        if (end < 0)
            break;
        filled += text.mid(from, start - from);
        const auto value = values.constFind(text.mid(start + 1, end - start - 1).toString());
        // An unknown key keeps its mark, brackets included, so ordinary quoted text passes through
        // unchanged.
        if (value != values.constEnd())
            filled += *value;
        else
            filled += text.mid(start, end - start + 1);
        from = end + 1;
    }
    filled += text.mid(from);
    return filled;
}

} // namespace WindowsPortTemplateFill
