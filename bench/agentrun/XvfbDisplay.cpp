/*
 * Starts a virtual X server on a free display number and ends it with the object. The name is set
 * only once the server's socket exists, so a missing program or a failed start leaves it empty and
 * ok() false.
 */
#include "XvfbDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

XvfbDisplay::XvfbDisplay()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return;
    for (int number = 91; number < 120; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        // A socket or a lock file marks the number as taken, so the next one is tried.
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(program, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                 // Without it the server resets as each program leaves, and
                                 // the next one may find no display.
                                 QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(10'000))
            return;
        QElapsedTimer waited;
        waited.start();
        // A started process does not accept clients yet; its socket shows that it listens. The
        // wait ends early if the server exits.
        while (!QFile::exists(socket) && m_server.state() == QProcess::Running && waited.elapsed() < 10'000)
            QThread::msleep(20);
        if (QFile::exists(socket))
            m_name = QStringLiteral(":%1").arg(number);
        return;
    }
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5'000)) {
        m_server.kill();
        m_server.waitForFinished(5'000);
    }
}
