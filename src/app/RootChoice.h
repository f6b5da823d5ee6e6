#pragma once

#include <QProcessEnvironment>
#include <QString>

// What the main window shows, decided afresh each time it is asked: the sign-in gate,
// the main workspace or the install-required view. The environment variables count only
// when exactly "1".
namespace RootChoice {

enum class Root { accountGate, mainWorkspace, installRequired };

// "DUZIVE_REQUIRE_ACCOUNT_GATE" is "1", "DUZIVE_SKIP_ACCOUNT_GATE" is not, and no
// account token is stored.
bool needsAccountGate(const QProcessEnvironment& environment, const QString& userToken);

// The gate first (even without an install), then the workspace when the install is
// usable or "DUZIVE_SKIP_INSTALL_GATE" is "1", else the install-required view.
Root choose(const QProcessEnvironment& environment, const QString& userToken);

} // namespace RootChoice
