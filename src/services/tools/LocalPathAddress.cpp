#include "services/tools/LocalPathAddress.h"

#include <QUrl>

namespace ToolExecutor {

std::optional<QString> localPathOfAddress(const QString& address)
{
    if (address.toLower().startsWith(QLatin1String("file://"))) {
        const QUrl parsed(address, QUrl::StrictMode);
        if (parsed.isValid())
            return parsed.path();
        QString path = address;
        return path.remove(QStringLiteral("file://"));
    }
    if (address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1Char('~')))
        return address;
    return std::nullopt;
}

} // namespace ToolExecutor
