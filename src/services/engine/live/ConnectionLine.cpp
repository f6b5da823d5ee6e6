#include "services/engine/live/ConnectionLine.h"

#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SecretRedactor.h"
#include "services/routing/OllamaChainProbe.h"

#include <QStringList>

namespace {

constexpr qsizetype kConnectionStatusShown = 100;

} // namespace

namespace ConnectionLine {

const QString& reachablePrefix()
{
    static const QString prefix = QStringLiteral("OK — ");
    return prefix;
}

bool statusListsModels(const QString& status)
{
    return status.startsWith(reachablePrefix()) && status != OllamaChainProbe::localOnlyText();
}

bool isAnsweredLine(const QString& line)
{
    return line.startsWith(QChar(0x25CF));
}

QString connectionLineFor(const QString& status)
{
    if (status == OllamaChainProbe::localOnlyText())
        return QStringLiteral("○ No model reachable — tools still run ") + PlatformWords::onThisMachine();
    const QString& reachable = reachablePrefix();
    if (status.startsWith(reachable))
        return QStringLiteral("○ ")
            + Text::prefix(SecretRedactor::redact(status.sliced(reachable.size())), kConnectionStatusShown)
            + QStringLiteral(" reachable — no model has answered yet; tools run ") + PlatformWords::onThisMachine();
    return QStringLiteral("○ ") + Text::prefix(SecretRedactor::redact(status), kConnectionStatusShown);
}

QString answeredLine(const QString& server, const QString& model)
{
    QStringList parts;
    for (const QString& part : {server, model}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return QStringLiteral("● ") + (parts.isEmpty() ? QStringLiteral("A model answered") : parts.join(QStringLiteral(" · ")));
}

QString unansweredLine(const QString& reason)
{
    return QStringLiteral("○ No model answered — ") + Text::prefix(SecretRedactor::redact(reason), kConnectionStatusShown);
}

} // namespace ConnectionLine
