#include "platform/ExitLeakCheck.h"
#include "platform/ServiceRegistry.h"
#include "platform/WorkPool.h"
#include "app/AreaRequestFacts.h"
#include "services/resources/WorkerPlatformRequestRules.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A test program started inside a private session bus of its own (the keyring tests do
// that) keeps that bus; every other one must never reach the user's bus and keyring.
const char* const kPrivateBusVariable = "DUZIVE_TEST_PRIVATE_SESSION_BUS";

// Points the whole process away from the user's files before anything reads the
// environment: a test that forgets its TestHome, a static initialised from HOME or a
// child process then still writes only under `root`.
void sealEnvironment(const QString& root)
{
    pointHomeAt(root);

    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    if (!qEnvironmentVariableIsSet(kPrivateBusVariable)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                 QFile::encodeName(QStringLiteral("unix:path=") + root + QStringLiteral("/no-session-bus")));
    }
    // ssh would otherwise offer the user's own keys to the test servers.
    qunsetenv("SSH_AUTH_SOCK");
}

} // namespace

// In a sanitizer build the test programs carry their own sanitizer settings, so that ctest,
// the test discovery and a program started by hand all stop at the first fault and print
// its stack. Settings given in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still win.
#if defined(__SANITIZE_ADDRESS__)
#define DUZIVE_TEST_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUZIVE_TEST_SANITIZERS 1
#endif
#endif

#ifdef DUZIVE_TEST_SANITIZERS
extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" DUZIVE_UBSAN_SUPPRESSIONS;
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" DUZIVE_LSAN_SUPPRESSIONS;
}
#endif

// Every test program has a QApplication on its main thread, as DUZIVE itself does, so
// that queued calls, timers and widgets behave as in the application.
int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/duzive-test-XXXXXX"));
    if (!root.isValid()) {
        fprintf(stderr, "cannot create a temporary home: %s\n", qPrintable(root.errorString()));
        return 2;
    }
    sealEnvironment(root.path());

    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        // Request understanding reads the model settings, hosts, SSH profiles, open targets
        // and picture settings through the facts the application registers; the tests read
        // the same areas, so a test sets them up in those areas as before.
        ServiceRegistry::set<RequestFacts>(std::make_shared<AreaRequestFacts>());
        // The army planners ask request understanding and the worker limits the same way.
        ServiceRegistry::set<WorkerRequestRules>(std::make_shared<WorkerPlatformRequestRules>());
        result = RUN_ALL_TESTS();
        // As the application does before it ends: work a test left on the pool (a log
        // written behind its caller) finishes before statics such as the retired test
        // clocks are destroyed under it.
        WorkPool::shutdown();
    }
    // The application object's end retired Qt's own pool, whose threads may still be ending.
    ExitLeakCheck::runOnceThreadsSettle();
    return result;
}
