/*
 * Judges by the extension alone, without touching the disk: the path test cuts the extension out
 * and passes it to the extension test.
 */
#include "services/engine/common/SourceFileKinds.h"

#include <QStringList>

namespace SourceFileKinds {

bool isCompiledExtension(const QString& extension)
{
    static const QStringList compiled{"swift", "m", "mm", "c", "cc", "cpp", "cxx", "h", "hh", "hpp", "metal",
                                      "cs", "java", "kt", "rs", "go", "ino"};
    return compiled.contains(extension.toLower());
}

bool isCompiledSource(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that opens the name starts no extension: in "src/.cpp" slash is 3 and dot is 4, so 4
    // <= 4 answers false. A path with no dot gives -1 and ends here too.
    if (dot <= slash + 1)
        return false;
    return isCompiledExtension(path.mid(dot + 1));
}

} // namespace SourceFileKinds
