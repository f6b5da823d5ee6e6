#include "services/projects/ProjectRegistry.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>

ProjectRegistry::ProjectRegistry(QObject* parent)
    : QObject(parent)
{
    load();
}

ProjectRegistry& ProjectRegistry::shared()
{
    static ProjectRegistry* registry = [] {
        auto* created = new ProjectRegistry();
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *registry;
}

void ProjectRegistry::setProjects(const QList<ScaffoldedProject>& projects)
{
    if (projects == m_projects)
        return;
    m_projects = projects;
    Q_EMIT projectsChanged();
}

void ProjectRegistry::load()
{
    const auto data = storedList.stored();
    if (!data)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    QList<ScaffoldedProject> projects;
    for (const QJsonValue& value : document.array()) {
        const auto project = value.isObject() ? ScaffoldedProject::fromJson(value.toObject()) : std::nullopt;
        if (!project)
            return;
        projects.append(*project);
    }
    setProjects(projects);
}

void ProjectRegistry::save()
{
    QJsonArray array;
    for (const ScaffoldedProject& project : std::as_const(m_projects))
        array.append(project.toJson());
    storedList.set(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<ScaffoldedProject> ProjectRegistry::visibleProjects() const
{
    QList<ScaffoldedProject> visible;
    QSet<QString> names;
    for (const ScaffoldedProject& project : m_projects) {
        const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path);
        if (path.isEmpty() || !QFileInfo::exists(path) || ProjectDiscovery::shouldHideFromSidebar(path, project.name)
            || excludedPaths.value().contains(path.toLower()))
            continue;
        const QString name = project.name.toLower();
        if (names.contains(name))
            continue;
        names.insert(name);
        visible.append(project);
    }
    return visible;
}
