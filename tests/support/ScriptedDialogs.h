#pragma once

#include "support/AnsweringDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <optional>

// Dialogs for tests: answers are queued per kind of question before the code under test
// asks; when a queue is empty the default answer for that kind is given. Every question
// is recorded. While answers are held, a question stays open until the test answers it,
// as a user looking at the dialog would.
class ScriptedDialogs final : public AnsweringDialogs {
public:
    enum class Kind { Alert, Question, OpenFolder, OpenFile, TextInput, Form };

    struct Asked {
        Kind kind = Kind::Alert;
        QString title;
        QString message;     // empty for the panels
        QStringList buttons; // a question's default and other button; a panel's confirm button
        QString startFolder; // the panels' start folder
        QStringList nameFilters;
        // A text input's starting text; a form's fields' placeholders and starting texts.
        QStringList placeholders;
        QStringList values;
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
    // Text inputs and forms get none (their "Cancel") when nothing is queued.
    void answerTextInput(std::optional<QString> answer);
    void answerForm(std::optional<QStringList> answer);

    // Used when the queue of that kind is empty (initially: false / nullopt).
    void setDefaultQuestionAnswer(bool answer);
    void setDefaultOpenFolderAnswer(std::optional<QString> answer);
    void setDefaultOpenFileAnswer(std::optional<QString> answer);

    // While on, every two-button question stays open: `openCount` tells how many are, `answerOpen`
    // answers the oldest, and a question closed from outside (a cancel, the shutdown)
    // counts in `closedFromOutside`. Main thread.
    void holdAnswers(bool hold);
    int openCount() const;
    void answerOpen(const DialogAnswer& answer);
    int closedFromOutside() const;

    QList<Asked> asked() const;
    QList<Asked> asked(Kind kind) const;
    void clearAsked();

    std::function<void()> show(const DialogRequest& request, Completion done) override;
    void alert(const QString& title, const QString& message) override;
    bool question(const QString& title, const QString& message, const QString& defaultButton,
                  const QString& otherButton) override;
    std::optional<QString> openFolder(const QString& title, const QString& startFolder,
                                      const QString& acceptLabel) override;
    std::optional<QString> openFile(const QString& title, const QString& startFolder,
                                    const QStringList& nameFilters) override;
    std::optional<QString> textInput(const QString& title, const QString& message,
                                     const QString& defaultValue) override;
    std::optional<QString> labelledTextInput(const QString& title, const QString& message,
                                             const QString& defaultValue, const QString& acceptLabel) override;
    std::optional<QStringList> form(const QString& title, const QString& message, const QList<DialogField>& fields,
                                    const QString& acceptLabel) override;

private:
    template <typename T>
    static T next(std::deque<T>& queue, const T& fallback);

    mutable std::mutex m_mutex;
    QList<Asked> m_asked;
    std::deque<bool> m_questionAnswers;
    std::deque<std::optional<QString>> m_folderAnswers;
    std::deque<std::optional<QString>> m_fileAnswers;
    std::deque<std::optional<QString>> m_textAnswers;
    std::deque<std::optional<QStringList>> m_formAnswers;
    bool m_defaultQuestion = false;
    std::optional<QString> m_defaultFolder;
    std::optional<QString> m_defaultFile;
    bool m_hold = false;
    std::deque<std::pair<int, Completion>> m_open;
    int m_nextOpenId = 1;
    int m_closedFromOutside = 0;
};
