// Which cloud project a request from the phone names, and which folder the phone may
// point the agent at: only the install's cloud scratch folder.
#include "services/cloud/ChatSessionServerSync.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/cloud/CloudProjectCatalog.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QChar>
#include <array>

namespace {

// Project folders of the maker's other programs, which a phone request never reaches
// even when they lie inside the scratch folder.
constexpr std::array<const char*, 6> kRemoteDeniedPathFragments{
    "tolu-vista", "toluvista", "tolu vista", "mera-pad", "merapad", "mera pad",
};

// Folders where earlier versions kept projects; compared case-sensitively.
constexpr std::array<const char*, 2> kRemoteLegacyPathFragments{"/DUZIVE/Projects/", "/Documents/DUZIVE-Studio/"};

bool remoteSlugKeeps(char32_t scalar)
{
    if (scalar == U'-' || scalar == U'_')
        return true;
    return Text::isLetterMarkOrNumber(scalar);
}

// The slug when it is one the account may use.
std::optional<QString> remoteUsableSlug(const QString& source)
{
    const std::optional<QString> slug = ChatSessionServerSync::slugProjectId(source);
    if (slug && !CloudProjectCatalog::isBlocked(*slug))
        return slug;
    return std::nullopt;
}

} // namespace

std::optional<QString> ChatSessionServerSync::slugProjectId(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    QString replaced;
    replaced.reserve(trimmed.size());
    for (const uint code : trimmed.toUcs4()) {
        const char32_t scalar = code;
        if (remoteSlugKeeps(scalar))
            replaced.append(QString::fromUcs4(&scalar, 1));
        else
            replaced.append(QLatin1Char('-'));
    }
    QString slug = replaced.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    qsizetype begin = 0;
    qsizetype end = slug.size();
    const auto edge = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); };
    while (begin < end && edge(slug.at(begin)))
        ++begin;
    while (end > begin && edge(slug.at(end - 1)))
        --end;
    slug = slug.mid(begin, end - begin);
    if (slug.isEmpty())
        return std::nullopt;
    return slug;
}

std::optional<QString> ChatSessionServerSync::cloudProjectId(const QJsonObject& task, const QString& text)
{
    const QJsonValue id = task.value(QStringLiteral("project_id"));
    if (id.isString()) {
        const QString trimmed = Text::trimmed(id.toString());
        if (!trimmed.isEmpty() && !CloudProjectCatalog::isBlocked(trimmed))
            return trimmed;
    }
    const QJsonValue name = task.value(QStringLiteral("project_name"));
    if (name.isString()) {
        if (const std::optional<QString> slug = remoteUsableSlug(name.toString()))
            return slug;
    }
    // The tag is read from the text as the phone sent it: a tag behind the phone mark
    // names no project.
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (text.startsWith(QLatin1Char('[')) && close >= 0) {
        if (const std::optional<QString> slug = remoteUsableSlug(text.mid(1, close - 1)))
            return slug;
    }
    return std::nullopt;
}

QString ChatSessionServerSync::displayName(const QString& id, const QJsonObject& task)
{
    const QJsonValue name = task.value(QStringLiteral("project_name"));
    if (name.isString() && !Text::isBlank(name.toString()))
        return name.toString();
    return id;
}

std::optional<QString> ChatSessionServerSync::safeProjectRoot(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    const QString lower = path->toLower();
    for (const char* fragment : kRemoteDeniedPathFragments) {
        if (lower.contains(QLatin1String(fragment))) {
            StudioLog::info(QStringLiteral("Blocked mobile task project path: ") + *path);
            return std::nullopt;
        }
    }
    for (const char* fragment : kRemoteLegacyPathFragments) {
        if (path->contains(QLatin1String(fragment))) {
            StudioLog::info(QStringLiteral("Blocked legacy mobile task project path: ") + *path);
            return std::nullopt;
        }
    }
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::cloudTempRoot());
    if (PathText::liesUnder(normalized, root))
        return path;
    StudioLog::info(QStringLiteral("Blocked non-cloud-temp mobile task project path: ") + *path);
    return std::nullopt;
}
