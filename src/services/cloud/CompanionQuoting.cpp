#include "services/cloud/CompanionQuoting.h"

namespace CompanionQuoting {

QString doubleQuoted(const QString& text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            literal += c;
        }
    }
    return literal + QLatin1Char('"');
}

} // namespace CompanionQuoting
