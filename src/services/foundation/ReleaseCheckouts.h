#pragma once

#include "platform/Setting.h"

#include <QString>

// Where the program's own release work happens: the three source checkouts its release
// scripts live in, the web platform's addresses and the host the installers are copied
// to. Each is a setting; an environment variable of the same meaning, when set and not
// empty, wins over it. Folders come back with "~" expanded and normalised.
namespace ReleaseCheckouts {

// The program's own source checkout (smoke scripts, make_dmg.sh, releases/DUZIVE.dmg).
inline const Setting<QString> sourceCheckoutSetting{"duzive.release.sourceCheckout", QStringLiteral("~/Desktop/DUZIVE")};
// The folder of the end-to-end harness template and scripts; empty: the source
// checkout's "scripts" folder.
inline const Setting<QString> scriptsRootSetting{"duzive.release.scriptsRoot", QString()};
// The Windows port's checkout (build_setup.sh).
inline const Setting<QString> windowsCheckoutSetting{"duzive.release.windowsCheckout",
                                                     QStringLiteral("~/Desktop/DUZIVE-Windows")};
// The web platform's checkout (deploy.sh, releases/).
inline const Setting<QString> webCheckoutSetting{"duzive.release.webCheckout", QStringLiteral("~/Desktop/DUZIVE-Web")};
inline const Setting<QString> webHostSetting{"duzive.release.webHost", QStringLiteral("duzive-web.local")};
inline const Setting<QString> downloadsAddressSetting{"duzive.release.downloadsAddress",
                                                      QStringLiteral("https://duzive-web.local/downloads")};
inline const Setting<QString> deployHostSetting{"duzive.release.deployHost", QStringLiteral("duzive-web.local")};
inline const Setting<QString> deployUserSetting{"duzive.release.deployUser", QStringLiteral("deploy")};
inline const Setting<QString> remoteFolderSetting{"duzive.release.remoteFolder",
                                                  QStringLiteral("/home/deploy/public-releases")};

QString sourceCheckout();  // DUZIVE_RELEASE_CHECKOUT
QString scriptsFolder();   // DUZIVE_SCRIPTS_ROOT; the checkout's "scripts" when neither is set
QString windowsCheckout(); // DUZIVE_WINDOWS_CHECKOUT
QString webCheckout();     // DUZIVE_WEB_CHECKOUT
QString webHost();         // DUZIVE_WEB_HOST
QString downloadsAddress(); // DUZIVE_DOWNLOADS_URL
QString deployHost();      // VODOZEV_DEPLOY_HOST
QString deployUser();      // VODOZEV_DEPLOY_USER
QString remoteFolder();    // DUZIVE_DEPLOY_FOLDER

} // namespace ReleaseCheckouts
