#include "services/jobs/JobProgress.h"

#include "services/tools/ToolCallText.h"
#include "services/tools/ToolPresentation.h"

#include <QHash>

QString JobProgress::updatedNotification()
{
    return QStringLiteral("duzive.jobProgress.updated");
}

QString JobProgress::toolLabel(const QString& name)
{
    const QHash<QString, QString> labels = presentationOfTool(name).progressLabels;
    const auto found = labels.constFind(name);
    return found != labels.cend() ? *found : ToolCallText::nameAsWords(name);
}
