#pragma once

#include <QString>

class QWidget;

// Makes the Project Vault page, whose view lives in an area the settings window cannot
// include; the application registers the maker in the ServiceRegistry.
class VaultSettingsPageMaker {
public:
    virtual ~VaultSettingsPageMaker() = default;
    // The vault page, a child of `parent`: the open project's vault, or, while none is
    // open, the vault of `projectsFolder`.
    virtual QWidget* create(const QString& projectsFolder, QWidget* parent) = 0;
};
