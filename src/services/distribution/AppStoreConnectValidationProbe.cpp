/*
 * Checks an App Store Connect key with Apple's command-line tools: on macOS the credentials alone,
 * on iOS together with the exported app. The probe picks a command, runs it blocking, and judges
 * it purely by its output text through probeOutputFailed(). Cases where nothing can be checked
 * return early with their own message.
 */
#include "services/distribution/AppStoreConnectValidationProbe.h"

#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>

namespace AppDistributionService {

std::optional<QString> firstArtifact(const QString& folder, const QString& fileExtension)
{
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    // Including the dot keeps a name like "myipa" from matching "ipa", while "App.IPA" still does,
    // as both sides are lowercased.
    const QString suffix = QLatin1Char('.') + fileExtension.toLower();
    // Directories are listed too, so a bundle can match. With no sorting, which of several matches
    // comes first is not fixed.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Unsorted);
    for (const QString& entry : entries)
        if (entry.toLower().endsWith(suffix))
            return PathText::join(folder, entry);
    return std::nullopt;
}

bool probeOutputFailed(const QString& output)
{
    // The exit marker is matched as written, the error word in any letter case: "Error: no key"
    // counts as failed.
    return output.contains(QLatin1String("[exit ")) || output.toLower().contains(QLatin1String("error:"));
}

ValidationProbeResult runAppStoreConnectValidationProbe(const QString& exportDir, DistributionPlatform platform,
                                                        const std::optional<AppStoreConnectAPIKey>& apiKey,
                                                        const CancelToken* cancel)
{
    // Not attempted but passed: a missing optional key must not fail the validation. A caller that
    // wants to know whether a check ran has to read `attempted`.
    if (!apiKey)
        return {false, true, QStringLiteral("Skipped API key check (optional).")};
    if (!QFileInfo::exists(apiKey->privateKeyPath))
        return {true, false, QStringLiteral("Stored API key file is missing: ") + apiKey->privateKeyPath};

    QString command;
    QString tool;
    if (platform == DistributionPlatform::macOS) {
        tool = QStringLiteral("notarytool credential check");
        // The values are quoted for the shell, so a path with spaces stays one argument. Error
        // output is merged into standard output because the verdict is drawn from that text.
        command = QStringLiteral("xcrun notarytool history --key ") + Shell::quote(apiKey->privateKeyPath)
            + QStringLiteral("   --key-id ") + Shell::quote(apiKey->keyID) + QStringLiteral(" --issuer ")
            + Shell::quote(apiKey->issuerID) + QStringLiteral(" 2>&1");
    } else {
        const std::optional<QString> ipa = firstArtifact(exportDir, QStringLiteral("ipa"));
        // Again a skip and not a failure, since the export itself is judged elsewhere.
        if (!ipa)
            return {false, true, QStringLiteral("No IPA found for altool validation (export still succeeded).")};
        tool = QStringLiteral("altool validation");
        // altool finds the key file by its ID; its path is not passed.
        command = QStringLiteral("xcrun altool --validate-app -f ") + Shell::quote(*ipa)
            + QStringLiteral(" -t ios   --apiKey ") + Shell::quote(apiKey->keyID) + QStringLiteral(" --apiIssuer ")
            + Shell::quote(apiKey->issuerID) + QStringLiteral(" 2>&1");
    }

    const QString output = ToolExecutor::runTerminal(command, std::nullopt, cancel);
    // Only the last 800 characters are kept, as a tool's closing lines usually hold the reason.
    if (probeOutputFailed(output))
        return {true, false, tool + QStringLiteral(" failed:\n") + Text::suffix(output, 800)};
    return {true, true, tool + QStringLiteral(" passed.")};
}

} // namespace AppDistributionService
