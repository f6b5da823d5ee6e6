#pragma once

#include "views/settings/VaultSettingsPageMaker.h"
#include "views/workspace/VaultSettingsSection.h"

// The settings window's Project Vault page: the workspace's vault section.
class WorkspaceVaultSettingsPageMaker final : public VaultSettingsPageMaker {
public:
    QWidget* create(const QString& root, QWidget* parent) override { return new VaultSettingsSection(root, parent); }
};
