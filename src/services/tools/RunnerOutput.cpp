#include "services/tools/RunnerOutput.h"

#include <QRegularExpression>
#include <QStringList>

namespace RunnerOutput {

namespace {

const QRegularExpression& exitNote()
{
    static const QRegularExpression note(QStringLiteral("\\n?\\[exit -?\\d+\\]\\z"));
    return note;
}

} // namespace

bool succeeded(const QString& runnerAnswer)
{
    return !runnerAnswer.startsWith(QLatin1String("Error: ")) && !exitNote().match(runnerAnswer).hasMatch();
}

QString commandText(const QString& runnerAnswer)
{
    if (runnerAnswer == QLatin1String("(no output)"))
        return {};
    QString text = runnerAnswer;
    const QRegularExpressionMatch match = exitNote().match(text);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
    return text;
}

QString lastLines(const QString& text, int count)
{
    const QStringList lines = text.split(u'\n');
    return lines.mid(qMax(qsizetype(0), lines.size() - count)).join(u'\n');
}

} // namespace RunnerOutput
