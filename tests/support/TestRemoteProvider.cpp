/*
 * Turns the model store to a custom provider through three standard defaults and an API key; the
 * clearing call empties only the key and leaves the three defaults as written.
 */
#include "support/TestRemoteProvider.h"

#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"

void useTestRemoteProvider(const QString& baseURL)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(QLatin1String(FrontierModelStore::Keys::enabled), true);
    defaults.setString(QLatin1String(FrontierModelStore::Keys::provider), QStringLiteral("custom"));
    defaults.setString(QLatin1String(FrontierModelStore::Keys::customBaseURL), baseURL);
    FrontierModelStore::setApiKey(QStringLiteral("k"));
}

void clearTestRemoteProvider()
{
    FrontierModelStore::setApiKey(QString());
}
