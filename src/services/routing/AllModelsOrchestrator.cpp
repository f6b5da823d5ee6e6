/*
 * Searches the lower-cased prompt for each keyword in turn and stops at the first hit, so the
 * order of the list affects only speed, not the result.
 */
#include "services/routing/AllModelsOrchestrator.h"

#include <QStringList>

namespace AllModelsOrchestrator {

// ---- programming-task test --------------------------------------------------------
bool isProgrammingTask(const QString& prompt)
{
    // Entries must be lower case, since they are compared with lower-cased text: "Xcode" here
    // would match nothing. The list is built on the first call and then reused.
    static const QStringList keywords{
        QStringLiteral("xcode"),     QStringLiteral("swift"),    QStringLiteral("swiftui"), QStringLiteral(".app"),
        QStringLiteral("build"),     QStringLiteral("scaffold"), QStringLiteral("dmg"),     QStringLiteral("python"),
        QStringLiteral("fastapi"),   QStringLiteral("server"),   QStringLiteral("website"), QStringLiteral("game"),
        QStringLiteral("duzive"),    QStringLiteral("tone"),     QStringLiteral("generator"), QStringLiteral("voice"),
        QStringLiteral("recorder"),  QStringLiteral("program"),  QStringLiteral("code"),    QStringLiteral("implement"),
    };
    const QString lower = prompt.toLower();
    for (const QString& keyword : keywords)
        if (lower.contains(keyword))
            return true;
    return false;
}

} // namespace AllModelsOrchestrator
