#include "services/engine/AgentSessionStats.h"

#include <QStringList>

void AgentSessionStats::record(const QString& name)
{
    if (name == QLatin1String("read_file"))
        ++filesRead;
    else if (name == QLatin1String("edit_file"))
        ++filesEdited;
    else if (name == QLatin1String("write_file"))
        ++filesWritten;
    else if (name == QLatin1String("search_files") || name == QLatin1String("glob_files"))
        ++searches;
    else if (name == QLatin1String("run_terminal") || name == QLatin1String("ssh_run"))
        ++terminalRuns;
    else if (name.startsWith(QLatin1String("browser_")))
        ++browserActions;
    else
        ++otherTools;
}

void AgentSessionStats::recordSuccess(const QString& name, const QString& output)
{
    if (output.startsWith(QStringLiteral("❌")) || output.toLower().contains(QLatin1String("error:")))
        return;
    if (name == QLatin1String("edit_file") || name == QLatin1String("write_file"))
        ++mutationsSucceeded;
    else if (name == QLatin1String("build_project"))
        ++buildsSucceeded;
}

QString AgentSessionStats::summaryLine() const
{
    QStringList parts;
    const qint64 files = filesRead + filesEdited + filesWritten;
    if (files >= 1)
        parts << QString::number(files) + (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    if (searches >= 1)
        parts << QString::number(searches)
                + (searches == 1 ? QStringLiteral(" search") : QStringLiteral(" searches"));
    if (terminalRuns >= 1)
        parts << QString::number(terminalRuns) + QStringLiteral(" terminal");
    if (browserActions >= 1)
        parts << QString::number(browserActions) + QStringLiteral(" browser");
    if (parts.isEmpty())
        return QStringLiteral("Explored 0 files, 0 searches");
    return QStringLiteral("Explored ") + parts.join(QStringLiteral(", "));
}
