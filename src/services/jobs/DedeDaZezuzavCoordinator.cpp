#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include <QRegularExpression>

namespace DedeDaZezuzavCoordinator {

bool shouldDeployArmy(const QString& prompt, int workerCount)
{
    if (workerCount <= 1)
        return false;
    // Whole words only, so "swarmy" or "nonparallel" ask for nothing.
    static const QRegularExpression armyWords(
        QStringLiteral("\\b(army|parallel|multiple workers|many workers|several workers|all workers)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return armyWords.match(prompt).hasMatch();
}

} // namespace DedeDaZezuzavCoordinator
