/*
 * Climbs from the program's folder to the nearest CMakeCache.txt and returns the value after its
 * home directory key.
 */
#include "support/SourceTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString sourceTreeRoot()
{
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        QFile cache(dir.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly)) {
            const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
            while (!cache.atEnd()) {
                const QByteArray line = cache.readLine().trimmed();
                if (line.startsWith(key))
                    return QString::fromLocal8Bit(line.mid(key.size()));
            }
            // The nearest readable cache decides: one without the key ends the search with an
            // empty result.
            return {};
        }
    } while (dir.cdUp());
    return {};
}
