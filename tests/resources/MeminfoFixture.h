#pragma once

#include "support/TestHome.h"

#include <QString>

// A /proc/meminfo text with the given share of memory in use (MemAvailable based),
// written to a file of the test's home.
inline QString writeMeminfo(const TestHome& home, double usedRatio)
{
    const qint64 total = 16'000'000; // kB
    const qint64 available = qint64(double(total) * (1.0 - usedRatio) + 0.5);
    const QString path = home.path(QStringLiteral("meminfo"));
    const QByteArray text = QStringLiteral("MemTotal:       %1 kB\nMemFree:          123456 kB\n"
                                           "MemAvailable:   %2 kB\nBuffers:          4567 kB\nCached:         891011 kB\n")
                                .arg(total)
                                .arg(available)
                                .toUtf8();
    writeTestFile(path, text);
    return path;
}
