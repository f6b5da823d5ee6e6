#pragma once

#include "models/GitFileStatus.h"
#include "views/workspace/SidebarMenu.h"

#include <QWidget>

class GitCommandRunner;
class QCheckBox;
class QLabel;
class QToolButton;
class WorkspaceStore;

// One changed file in the Changes panel: its symbol (pink while untracked), its shortened
// path, the added lines, "New" for an untracked file, a discard button and a stage box. A
// click opens the file's diff; the context menu opens the diff or the file, stages it
// with its own command or discards it. Discarding asks nothing.
class GitChangeRow : public QWidget {
    Q_OBJECT

public:
    // `commands` runs the menu's Stage command and shows it under way.
    GitChangeRow(WorkspaceStore& workspace, GitCommandRunner& commands, const GitFileStatus& file,
                 QWidget* parent = nullptr);

    // The path as shown: whole below 37 characters; else "…/" and the last two parts, or
    // "…" and the last 32 characters of a path of one or two parts.
    static QString truncatedPath(const QString& path);
    // The symbol of the path's extension (lower-cased); "doc" for any other.
    static QString fileIcon(const QString& path);
    static bool isUntracked(const GitFileStatus& file);
    static bool isStaged(const GitFileStatus& file);
    // "git add -- " and the path in single quotes.
    static QString stageCommand(const QString& rowPath);

    const GitFileStatus& file() const { return m_file; }
    SidebarMenu::Items menu();

    // Drawn parts, for tests.
    QLabel* iconLabel() const { return m_icon; }
    QLabel* pathLabel() const { return m_path; }
    QLabel* additionsLabel() const { return m_additions; }
    QLabel* newBadge() const { return m_new; }
    QToolButton* discardButton() const { return m_discard; }
    QCheckBox* stageBox() const { return m_stage; }
    QString iconName() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WorkspaceStore& m_workspace;
    GitCommandRunner& m_commands;
    GitFileStatus m_file;
    QLabel* m_icon = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_additions = nullptr;
    QLabel* m_new = nullptr;
    QToolButton* m_discard = nullptr;
    QCheckBox* m_stage = nullptr;
};
