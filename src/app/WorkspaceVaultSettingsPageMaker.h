#pragma once

#include "views/settings/VaultSettingsPageMaker.h"
#include "views/workspace/VaultSettingsSection.h"

#include <QPointer>

class WorkspaceStore;

// The settings window's Project Vault page: the vault section of the project open in
// `workspace` (none before the main workspace exists: no project is open then).
class WorkspaceVaultSettingsPageMaker final : public VaultSettingsPageMaker {
public:
    explicit WorkspaceVaultSettingsPageMaker(WorkspaceStore* workspace = nullptr) : m_workspace(workspace) {}
    QWidget* create(const QString& projectsFolder, QWidget* parent) override
    {
        return new VaultSettingsSection(m_workspace, projectsFolder, parent);
    }

private:
    QPointer<WorkspaceStore> m_workspace;
};
