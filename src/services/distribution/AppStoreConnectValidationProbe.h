#pragma once

#include "services/distribution/AppDistributionService.h"
#include "services/distribution/AppStoreConnectAPIKey.h"

#include <QString>
#include <optional>

class CancelToken;

namespace AppDistributionService {

// What the check of the App Store Connect key and the exported app found.
struct ValidationProbeResult {
    bool attempted = false; // a check ran, or was due but the key file is missing
    bool passed = false;
    QString message;
};

// The first entry of the folder (not recursive) whose name ends in "." + `fileExtension`
// (any letter case), or none.
std::optional<QString> firstArtifact(const QString& folder, const QString& fileExtension);

// The check failed: the tool ended with a non-zero status or reported an error.
bool probeOutputFailed(const QString& output);

// With a key: on macOS a notarytool credential check, on iOS altool's validation of the
// exported .ipa. Blocking.
ValidationProbeResult runAppStoreConnectValidationProbe(const QString& exportDir, DistributionPlatform platform,
                                                        const std::optional<AppStoreConnectAPIKey>& apiKey,
                                                        const CancelToken* cancel = nullptr);

} // namespace AppDistributionService
