/*
 * Decides whether a project is still the generated shell by three tests in turn: no Sources item,
 * shell text in one Swift file, or too few Swift files.
 */
#include "services/projects/ShellAppContent.h"

#include "platform/Utf8File.h"

#include <QDirIterator>
#include <QFileInfo>

namespace ProjectNameSanitizer {

namespace {

// Texts that only the generated bootstrap sources contain.
const char* const kShellMarkers[] = {
    "functional SwiftUI shell",
    "Welcome — this is a functional SwiftUI shell",
    "placeholder bootstrap",
    "AI will implement features",
    "DUZIVE is writing your app",
    "Minimal bootstrap scaffold",
};

bool isShellSource(const QString& text)
{
    for (const char* marker : kShellMarkers) {
        if (text.contains(QString::fromUtf8(marker)))
            return true;
    }
    // This phrase counts only as long as the same file names neither of the two app classes; the
    // markers above count regardless.
    return text.contains(QLatin1String("Built with DUZIVE")) && !text.contains(QLatin1String("BrowserStore"))
        && !text.contains(QLatin1String("CalculatorEngine"));
}

QStringList swiftFilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".swift")))
            files.append(path);
    }
    return files;
}

} // namespace

bool isShellAppContent(const QString& folder)
{
    const QString sources = folder + QStringLiteral("/Sources");
    if (!QFileInfo::exists(sources))
        return true;
    const QStringList files = swiftFilesUnder(sources);
    for (const QString& file : files) {
        // The listing also returns folders whose names end in ".swift"; those are not read.
        if (QFileInfo(file).isFile()) {
            if (const auto text = Utf8File::read(file); text && isShellSource(*text))
                return true;
        }
    }
    // Reached when no file held shell text: two Swift files still mean a shell, three do not.
    return files.size() < 3;
}

} // namespace ProjectNameSanitizer
