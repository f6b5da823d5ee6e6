// fake-vendor-cloud: the tests' fake vendor cloud as a program of its own, for driving
// the application by hand. It serves the cloud's routes and the "/__control/" routes (see
// tests/support/FakeVendorCloud.cpp) on a loopback address until SIGINT or SIGTERM.
//
//   fake-vendor-cloud [--host 127.0.0.1] [--port 0]
//
// The first line on standard output is "listening on <base URL>".
#include "support/FakeVendorCloud.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <pthread.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: fake-vendor-cloud [--host 127.0.0.1] [--port N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--host") == 0 && i + 1 < argc) {
            host = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            bool ok = false;
            port = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return usage();
        } else {
            return usage();
        }
    }
    // Only loopback: this server checks no token and must never face a network.
    if (!host.startsWith(QStringLiteral("127.")) && host != QStringLiteral("localhost")) {
        std::fprintf(stderr, "fake-vendor-cloud: only a loopback host is allowed\n");
        return 2;
    }

    // Block the stop signals in every thread before the server starts its own.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        FakeVendorCloud cloud(host, port, true);
        std::printf("listening on %s\n", cloud.baseUrl().toUtf8().constData());
        std::fflush(stdout);
        int received = 0;
        sigwait(&stop, &received);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fake-vendor-cloud: %s\n", error.what());
        return 1;
    }
    return 0;
}
