#include "app/RootChoice.h"

#include "views/onboarding/InstallRequiredView.h"

namespace RootChoice {

namespace {

bool rootFlagSet(const QProcessEnvironment& environment, const QString& name)
{
    return environment.value(name) == QLatin1String("1");
}

} // namespace

bool needsAccountGate(const QProcessEnvironment& environment, const QString& userToken)
{
    if (!rootFlagSet(environment, QStringLiteral("DUZIVE_REQUIRE_ACCOUNT_GATE")))
        return false;
    if (rootFlagSet(environment, QStringLiteral("DUZIVE_SKIP_ACCOUNT_GATE")))
        return false;
    return userToken.isEmpty();
}

Root choose(const QProcessEnvironment& environment, const QString& userToken)
{
    if (needsAccountGate(environment, userToken))
        return Root::accountGate;
    return InstallRequiredView::isNeeded(environment) ? Root::installRequired : Root::mainWorkspace;
}

} // namespace RootChoice
