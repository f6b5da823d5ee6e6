#pragma once

#include <QString>
#include <chrono>

class CancelToken;

// The single steps of the program's own release: its smoke test, the Mac and Windows
// installer builds (scripts in the release checkouts), the distribution folder, the
// upload of an installer to the deploy host and the "deployment ready" notices. Scripts
// run through the shell runner, so their output streams to the terminal and a stop ends
// them; their success lines, not their exit status, decide a build. Every function blocks:
// worker threads only. `cancel` absent: the current tool call's token.
namespace DeploymentPipeline {

enum class Platform { mac, windows };

// "DUZIVE.dmg", "DUZIVE-Windows-Setup.exe": the name the pipeline's texts give the
// platform's installer.
QString artifactName(Platform platform);
// Whether a file of this name is an installer of the platform: its artifact name, and for
// `mac` also the installer archive the packaging step builds on this platform
// ("DuziveInstaller-<version>-linux.tar.gz").
bool isInstallerName(Platform platform, const QString& fileName);
// "mac", "windows": the platform's name in the notices.
QString platformName(Platform platform);
// "**Deployment Ready: Mac Build Verified.**" and its Windows form.
QString readyMessage(Platform platform);

struct BuildOutcome {
    QString output; // the tail of the build's output, or why it did not run
    bool succeeded = false;
};

// A release build may run far longer than an ordinary command.
inline constexpr std::chrono::milliseconds kScriptTimeLimit{3'600'000};

// "<source checkout>/scripts/smoke_orchestration_intelligence.py".
QString smokeScriptPath();
// The smoke script's verdict on its output: no "FAIL:", and "All orchestration" or "PASS:".
bool smokeVerdict(const QString& output);
// Runs the smoke script in the source checkout; false when it is missing or fails.
bool runSmokeTests(const CancelToken* cancel = nullptr);

// The source checkout's "Distribution" folder, created (a failure ignored).
QString distributionRoot();

// The installer the packaging step reports in its last "DMG ready: <path> …" line: the
// path (relative to the source checkout, or absolute), when it names an existing Mac
// installer (isInstallerName). Empty otherwise.
QString reportedMacInstaller(const QString& output);

// The smoke test, then "make_dmg.sh" in the source checkout. A build that prints its
// success line has its installer copied into the distribution folder, which then holds
// no other Mac installer: the one the build reports, else the newest in the source
// checkout's "releases" folder.
BuildOutcome buildMac(const CancelToken* cancel = nullptr);
// "build_setup.sh" in the Windows checkout.
BuildOutcome buildWindows(const CancelToken* cancel = nullptr);

// Posts "duzive.deploymentReady" ("platform", "message") and "duzive.distributionLog".
void notifyDeploymentReady(Platform platform);

// Copies the platform's newest installer (the newest in the first folder holding one: the
// distribution folder, the source and then the web checkout's "releases" folder) into the
// web checkout's "releases" folder and uploads it under its own name to the deploy host
// with scp, checking the host's key as every SSH path does and taking a stored deploy
// password, if any, from the secret store. "Uploaded …" with the tail of scp's output,
// "❌ Upload failed …" when scp did not succeed (both name the file uploaded), "❌ No
// <artifact name> to upload." when no installer was built. The password never reaches a
// command line, the terminal or the text.
QString uploadToServer(Platform platform, const CancelToken* cancel = nullptr);

// Where the deploy password is kept: the secret store's service, and as account the
// deploy user and host ("user@host").
QString deployPasswordService();
QString deployPasswordAccount(const QString& user, const QString& host);

} // namespace DeploymentPipeline
