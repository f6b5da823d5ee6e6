#include "services/devtools/RunnerOutput.h"

#include <QRegularExpression>

namespace RunnerOutput {

QString commandText(const QString& runnerAnswer)
{
    if (runnerAnswer == QLatin1String("(no output)"))
        return {};
    static const QRegularExpression exitNote(QStringLiteral("\\n?\\[exit -?\\d+\\]\\z"));
    QString text = runnerAnswer;
    const QRegularExpressionMatch match = exitNote.match(text);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
    return text;
}

} // namespace RunnerOutput
