// Turning a typed open request into the path it names and the application for it.
#include "services/devtools/PathOpener.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace PathOpener {

namespace {

QString openerReplaceAll(QString text, const char* pattern, const QString& with)
{
    const QRegularExpression expression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
    return expression.isValid() ? text.replace(expression, with) : text;
}

// The request without its polite lead-in and filler, white space collapsed.
QString openerNormalizedQuery(const QString& query)
{
    QString q = Text::trimmed(query);
    q = openerReplaceAll(q, R"((?i)^(?:please\s+)?open\s+(?:my\s+|the\s+|up\s+)?)", QStringLiteral(" "));
    q = openerReplaceAll(q, R"((?i)\s+(?:that you made|you made|for me|please)\s+)", QStringLiteral(" "));
    q = openerReplaceAll(q, R"(\s+)", QStringLiteral(" "));
    return Text::trimmed(q, Text::CharacterSet::SpacesAndTabs);
}

// An application phrase at the end of the request; removed from `q` when found.
std::optional<QString> openerDetectApplication(QString& q)
{
    struct Phrase {
        const char* pattern;
        const char* application;
    };
    static const Phrase phrases[] = {
        {R"((?i)\s+(?:in|with|using)\s+xcode\s*$)", "Xcode"},
        {R"((?i)\s+(?:in|with|using)\s+arduino(?:\s+ide)?\s*$)", "Arduino IDE"},
        {R"((?i)\s+(?:in|with|using)\s+finder\s*$)", "Finder"},
        {R"((?i)\s+(?:in|with|using)\s+terminal\s*$)", "Terminal"},
        {R"((?i)\s+(?:in|with|using)\s+visual\s+studio\s+code\s*$)", "Visual Studio Code"},
    };
    for (const Phrase& phrase : phrases) {
        const QRegularExpression expression(QString::fromUtf8(phrase.pattern));
        const QRegularExpressionMatch match = expression.match(q);
        if (expression.isValid() && match.hasMatch()) {
            q.remove(match.capturedStart(0), match.capturedLength(0));
            q = Text::trimmed(q, Text::CharacterSet::SpacesAndTabs);
            return QString::fromUtf8(phrase.application);
        }
    }
    return std::nullopt;
}

} // namespace

bool shouldOpenInXcode(const QString& path)
{
    if (path.endsWith(QLatin1String(".xcodeproj")) || path.endsWith(QLatin1String(".xcworkspace")))
        return true;
    if (!QFileInfo(path).isDir())
        return false;
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("project.yml") || entry.endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

std::optional<QString> defaultApplication(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace"))
        return QStringLiteral("Xcode");
    if (extension == QLatin1String("ino"))
        return QStringLiteral("Arduino IDE");
    for (const char* archive : {"dmg", "pkg", "zip", "tar", "gz", "tgz"}) {
        if (extension == QLatin1String(archive))
            return std::nullopt;
    }
    return shouldOpenInXcode(path) ? std::optional<QString>(QStringLiteral("Xcode")) : std::nullopt;
}

std::optional<ResolvedTarget> resolve(const QString& query, const QString& projectRoot)
{
    Q_UNUSED(projectRoot); // the search below the project folder is not built yet
    QString q = openerNormalizedQuery(query);
    if (q.isEmpty())
        return std::nullopt;
    const std::optional<QString> application = openerDetectApplication(q);
    static const QRegularExpression written(QStringLiteral(R"(([~/][^\s'"]+))"));
    const QRegularExpressionMatch match = written.match(q);
    if (!match.hasMatch())
        return std::nullopt;
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(match.captured(1));
    if (path.isEmpty() || !QFileInfo::exists(path) || !isSafeOpenPath(path))
        return std::nullopt;
    return ResolvedTarget{path, application ? application : defaultApplication(path), PathText::lastComponent(path)};
}

} // namespace PathOpener
