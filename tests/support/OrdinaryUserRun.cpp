/*
 * Starts this same test program again through setpriv, under another user id, and turns the result
 * into skipped, failed or passed. Passed means `skipped` is false and `failure` is empty.
 */
#include "support/OrdinaryUserRun.h"

#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

OrdinaryUserRun runAsOrdinaryUser(const QString& filter)
{
    OrdinaryUserRun outcome;
    // Also ends the recursion: if the filter names the calling test itself, the second run is no
    // longer root and returns here.
    if (::geteuid() != 0) {
        outcome.skipped = true;
        outcome.why = QStringLiteral("already running as an ordinary user");
        return outcome;
    }
    const QString setpriv = Executables::find(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        outcome.skipped = true;
        outcome.why = QStringLiteral("setpriv is not installed: cannot become an ordinary user");
        return outcome;
    }
    constexpr uid_t kNobody = 65534;
    QTemporaryDir home;
    // The folder is created by root for its owner alone, so without the change of owner the
    // ordinary user could not enter it.
    if (!home.isValid() || ::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody) != 0) {
        outcome.failure = QStringLiteral("could not make a home folder for the ordinary user");
        return outcome;
    }
    ProcessRunner::Options options;
    options.executable = setpriv;
    // Changing the user id alone would leave root's group and supplementary groups in force. The
    // program's path is resolved here, because /proc/self/exe opened by setpriv would mean setpriv
    // itself.
    options.arguments = {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                         QStringLiteral("--clear-groups"), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                         QStringLiteral("--gtest_filter=") + filter};
    options.workingDirectory = home.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited values could lead to folders of root's that the new user cannot write.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    options.environment = environment;
    options.timeLimit = std::chrono::minutes(5);
    const ProcessRunner::Result result = ProcessRunner::run(options);
    // A zero exit code must come with gtest's closing line. On failure the last 6000 characters
    // are kept, since gtest lists the failed tests at the end.
    if (result.exitCode != 0 || !result.output.contains(QLatin1String("[  PASSED  ]")))
        outcome.failure = result.error + result.output.right(6000);
    return outcome;
}
