#pragma once

#include "views/settings/SettingsSection.h"

#include <QList>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QWidget>

class ModelEditorSheet;
class ModelRegistry;
class ModelsPageState;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class SettingsConnectionTest;
class SettingsTestSession;
struct ModelProfile;

// The settings window: the searchable list of sections beside the chosen section's
// page. Every control writes its setting at once; there is no apply step. It is a
// secondary window: its close button, Escape and Ctrl+W close it and nothing else. A request of
// the opener moves an open window to its section, and the pending section is taken each
// time the window comes on screen.
class StudioSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit StudioSettingsView(ModelRegistry& registry, QWidget* parent = nullptr);

    static constexpr int kMinimumWidth = 820;
    static constexpr int kMinimumHeight = 560;

    SettingsSection section() const { return m_section; }
    void setSection(SettingsSection section);
    // The search field's text; the list shows the sections whose title contains it.
    QString search() const;
    void setSearch(const QString& search);
    QList<SettingsSection> listedSections() const;

    QListWidget* sectionList() const { return m_list; }
    QLabel* pageTitle() const { return m_title; }
    QWidget* currentPage() const { return m_page; }
    SettingsConnectionTest& connectionTest() const { return *m_connectionTest; }
    SettingsTestSession& testSession() const { return *m_testSession; }
    QString docPage() const { return m_docPage; }
    ModelsPageState& modelsState() const { return *m_modelsState; }

    // Opens the model editor sheet on a working copy of `profile`; its Save goes to
    // saveEditedProfile().
    void editProfile(const ModelProfile& profile);
    // The editor sheet while it is open.
    ModelEditorSheet* editorSheet() const;

    // What the model editor's Save does with the edited profile: replaces the listed
    // profile with its id, or appends it; the registry is saved either way.
    void saveEditedProfile(const ModelProfile& profile);

    // Where the window opens: at its size, at most what the free area of `anchor`'s
    // screen holds, centred over `anchor` and wholly inside that area.
    static QRect openingFrame(const QSize& size, const QSize& minimum, const QRect& anchor, const QRect& available);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeOnMainScreen();
    QWidget* buildSidebar();
    void refillList();
    void selectCurrentRow();
    void showPage();
    QWidget* createPage(SettingsSection section);
    void applyPendingSection();
    void ensureMediaOutputDir();
    void followOpenRequest(const QString& name, const QVariantMap& userInfo);

    ModelRegistry& m_registry;
    SettingsSection m_section = SettingsSection::general;
    SettingsConnectionTest* m_connectionTest = nullptr;
    SettingsTestSession* m_testSession = nullptr;
    QString m_docPage = QStringLiteral("welcome");
    ModelsPageState* m_modelsState = nullptr;
    QPointer<ModelEditorSheet> m_editor;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_page = nullptr;
};
