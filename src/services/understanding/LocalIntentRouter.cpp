#include "services/understanding/LocalIntentRouter.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace LocalIntentRouter {

namespace {
thread_local int t_classifierDepth = 0;
} // namespace

int intentClassifierDepth() { return t_classifierDepth; }
void setIntentClassifierDepth(int depth) { t_classifierDepth = depth; }

bool containsWord(const QString& text, const QString& word)
{
    const QRegularExpression pattern(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    return pattern.isValid() && pattern.match(text).hasMatch();
}

std::optional<QString> firstMatch(const QString& pattern, const QString& text)
{
    const QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid() || expression.captureCount() < 1)
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch() || !match.hasCaptured(1))
        return std::nullopt;
    return match.captured(1);
}

bool isOpenScaffoldProject(const QString& path)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return false;
    const QString name = PathText::lastComponent(folder).toLower();
    if (name.contains(QLatin1String("voicerecorder")) || name.contains(QLatin1String("tonegenerator")))
        return true;
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("Sources/Services/RecordingEngine.swift"))))
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

} // namespace LocalIntentRouter
