#include "services/engine/live/ConnectionLine.h"

#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SecretRedactor.h"

namespace {

constexpr qsizetype kConnectionStatusShown = 100;

} // namespace

namespace ConnectionLine {

QString connectionLineFor(const QString& status)
{
    if (status.startsWith(QLatin1String("OK")))
        return QStringLiteral("● Connected — tools run ") + PlatformWords::onThisMachine()
               + QStringLiteral(" automatically");
    return QStringLiteral("○ ") + Text::prefix(SecretRedactor::redact(status), kConnectionStatusShown);
}

} // namespace ConnectionLine
