#pragma once

#include "services/projects/ScaffoldedProject.h"

#include <QHash>
#include <QList>
#include <QString>

// The small rules the registry's source files share.
namespace ProjectRegistryRules {

// The file system has an item at `path`; a link counts even when its target is gone.
bool itemExists(const QString& path);
// Newest `createdAt` first; equal times keep their order.
void sortNewestFirst(QList<ScaffoldedProject>& projects);

// Records under a key, kept in the order their keys first appeared, so that records with
// equal times sort the same way every time.
class KeyedRecords {
public:
    const ScaffoldedProject* find(const QString& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_records[*it];
    }

    void put(const QString& key, const ScaffoldedProject& project)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_records[*it] = project;
            return;
        }
        m_index.insert(key, m_records.size());
        m_records.append(project);
    }

    const QList<ScaffoldedProject>& records() const { return m_records; }

private:
    QList<ScaffoldedProject> m_records;
    QHash<QString, qsizetype> m_index;
};

} // namespace ProjectRegistryRules
