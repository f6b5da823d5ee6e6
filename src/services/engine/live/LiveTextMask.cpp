/*
 * Masks secrets by running text through SecretRedactor::redact. The optional and list forms build
 * on the single-text form, so an absent text stays absent and lists keep their length and order.
 */
#include "services/engine/live/LiveTextMask.h"

#include "services/foundation/SecretRedactor.h"

namespace LiveTextMask {

QString masked(const QString& text)
{
    return text.isEmpty() ? text : SecretRedactor::redact(text);
}

std::optional<QString> masked(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(masked(*text)) : std::nullopt;
}

QStringList masked(const QStringList& texts)
{
    QStringList result;
    result.reserve(texts.size());
    for (const QString& text : texts)
        result.append(masked(text));
    return result;
}

} // namespace LiveTextMask
