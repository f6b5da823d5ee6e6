#pragma once

#include "models/EditorTab.h"
#include "services/workspace/SyntaxLanguage.h"

#include <QWidget>

class LineClampedLabel;
class QLabel;
class QPushButton;
class QToolButton;

// The row above a text or diff tab: the language's symbol, the file's path, the language
// badge, the unsaved ("●") and "DIFF" marks, and the Copy and Save buttons. It shows one
// tab as given; the editor area acts on its buttons.
class EditorTabHeader : public QWidget {
    Q_OBJECT

public:
    explicit EditorTabHeader(QWidget* parent = nullptr);

    void showTab(const EditorTab& tab);

    // The language of a tab: by its file's path, `plain` without a file.
    static SyntaxLanguage languageOf(const EditorTab& tab);
    // The symbol drawn for a language.
    static QString symbolName(SyntaxLanguage language);
    // Save acts only on an unsaved tab that is no diff.
    static bool canSave(const EditorTab& tab);

    QString symbol() const { return m_symbolName; }
    LineClampedLabel* pathLabel() const { return m_path; }
    QLabel* badge() const { return m_badge; }
    QLabel* modifiedMark() const { return m_modified; }
    QLabel* diffMark() const { return m_diff; }
    QToolButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }

Q_SIGNALS:
    void copyRequested();
    void saveRequested();

private:
    QString m_symbolName;
    QLabel* m_symbol = nullptr;
    LineClampedLabel* m_path = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_modified = nullptr;
    QLabel* m_diff = nullptr;
    QToolButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
};
