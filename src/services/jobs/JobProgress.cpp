#include "services/jobs/JobProgress.h"

#include "platform/Text.h"

#include <QHash>

QString JobProgress::updatedNotification()
{
    return QStringLiteral("duzive.jobProgress.updated");
}

QString JobProgress::toolLabel(const QString& name)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("scaffold_project"), QStringLiteral("Scaffolding project")},
        {QStringLiteral("build_project"), QStringLiteral("Building project")},
        {QStringLiteral("generate_image"), QStringLiteral("Generating image")},
        {QStringLiteral("generate_video"), QStringLiteral("Generating video")},
        {QStringLiteral("generate_3d"), QStringLiteral("Generating 3D")},
        {QStringLiteral("run_terminal"), QStringLiteral("Terminal command")},
        {QStringLiteral("open_xcode"), QStringLiteral("Opening in Xcode")},
        {QStringLiteral("open_item"), QStringLiteral("Opening in Xcode")},
        {QStringLiteral("run_project_tests"), QStringLiteral("Running tests")},
    };
    const auto found = labels.constFind(name);
    if (found != labels.cend())
        return *found;
    QString spaced = name;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    return Text::capitalized(spaced);
}
