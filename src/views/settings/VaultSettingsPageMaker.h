#pragma once

#include <QString>

class QWidget;

// Makes the Project Vault page, whose view lives in an area the settings window cannot
// include; the application registers the maker in the ServiceRegistry.
class VaultSettingsPageMaker {
public:
    virtual ~VaultSettingsPageMaker() = default;
    // The vault page for the folder `root`, a child of `parent`.
    virtual QWidget* create(const QString& root, QWidget* parent) = 0;
};
