#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// Dialogs for tests: answers are queued per kind of question before the code under test
// asks; when a queue is empty the default answer for that kind is given. Every question
// is recorded.
class ScriptedDialogs final : public DialogsImpl {
public:
    enum class Kind { Alert, Question, OpenFolder, OpenFile };

    struct Asked {
        Kind kind = Kind::Alert;
        QString title;
        QString message;     // empty for the panels
        QStringList buttons; // a question's default and other button; a panel's confirm button
        QString startFolder; // the panels' start folder
        QStringList nameFilters;
    };

    // Installs a ScriptedDialogs for as long as it lives, then puts back what was there.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ScriptedDialogs* operator->() const { return m_dialogs.get(); }
        ScriptedDialogs& dialogs() const { return *m_dialogs; }

    private:
        std::shared_ptr<ScriptedDialogs> m_dialogs;
        std::shared_ptr<DialogsImpl> m_previous;
    };

    void answerQuestion(bool answer);
    void answerOpenFolder(std::optional<QString> answer);
    void answerOpenFile(std::optional<QString> answer);

    // Used when the queue of that kind is empty (initially: false / nullopt).
    void setDefaultQuestionAnswer(bool answer);
    void setDefaultOpenFolderAnswer(std::optional<QString> answer);
    void setDefaultOpenFileAnswer(std::optional<QString> answer);

    QList<Asked> asked() const;
    QList<Asked> asked(Kind kind) const;
    void clearAsked();

    void alert(const QString& title, const QString& message) override;
    bool question(const QString& title, const QString& message, const QString& defaultButton,
                  const QString& otherButton) override;
    std::optional<QString> openFolder(const QString& title, const QString& startFolder,
                                      const QString& acceptLabel) override;
    std::optional<QString> openFile(const QString& title, const QString& startFolder,
                                    const QStringList& nameFilters) override;

private:
    template <typename T>
    static T next(std::deque<T>& queue, const T& fallback);

    mutable std::mutex m_mutex;
    QList<Asked> m_asked;
    std::deque<bool> m_questionAnswers;
    std::deque<std::optional<QString>> m_folderAnswers;
    std::deque<std::optional<QString>> m_fileAnswers;
    bool m_defaultQuestion = false;
    std::optional<QString> m_defaultFolder;
    std::optional<QString> m_defaultFile;
};
