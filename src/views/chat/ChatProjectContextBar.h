#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class LineClampedLabel;
class QLabel;
class QPushButton;

// The strip under the chat panel's header: the folder the chat is locked to and the
// chat's title, "Switch…" to open another folder, and a warning when the chat is locked
// to no project or the sidebar shows a different folder. It shows only what its creator
// hands it; it never reads the engine or the workspace itself.
class ChatProjectContextBar : public QWidget {
    Q_OBJECT
public:
    ChatProjectContextBar(const std::optional<QString>& projectPath, const QString& sessionTitle,
                          const std::optional<QString>& workspacePath, std::function<void()> onSwitchProject,
                          QWidget* parent = nullptr);

    // Replaces the three texts (the creator's refresh).
    void setFields(const std::optional<QString>& projectPath, const QString& sessionTitle,
                   const std::optional<QString>& workspacePath);

    // Both folders given and not empty, and not the same text: compared exactly, so a
    // trailing separator or a change of case counts as a different folder.
    static bool workspaceMismatch(const std::optional<QString>& projectPath,
                                  const std::optional<QString>& workspacePath);
    // "Chat project: " and the locked folder's last path component; "Home" without a lock.
    static QString projectLine(const std::optional<QString>& projectPath);
    // The last component of a path, ignoring trailing separators ("/" for the root).
    static QString lastPathComponent(const QString& path);

    QLabel* projectLabel() const { return m_project; }
    LineClampedLabel* titleLabel() const { return m_title; }
    QPushButton* switchButton() const { return m_switch; }
    QLabel* noProjectWarning() const { return m_noProject; }
    LineClampedLabel* pathLabel() const { return m_path; }
    QLabel* mismatchWarning() const { return m_mismatch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onSwitchProject;
    QLabel* m_project = nullptr;
    LineClampedLabel* m_title = nullptr;
    QPushButton* m_switch = nullptr;
    QLabel* m_noProject = nullptr;
    LineClampedLabel* m_path = nullptr;
    QLabel* m_mismatch = nullptr;
};
