#pragma once

#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>
#include <optional>

// A base for test dialogs that answer at once: each kind of question is one synchronous
// function, and `show` hands its answer on before it returns. Every kind not overridden
// gets its negative answer.
class AnsweringDialogs : public DialogsImpl {
public:
    std::function<void()> show(const DialogRequest& request, Completion done) override;

    virtual void alert(const QString& title, const QString& message);
    // True for the default (first) button.
    virtual bool question(const QString& title, const QString& message, const QString& defaultButton,
                          const QString& otherButton);
    virtual std::optional<QString> openFolder(const QString& title, const QString& startFolder,
                                              const QString& acceptLabel);
    virtual std::optional<QString> openFile(const QString& title, const QString& startFolder,
                                            const QStringList& nameFilters);
    // Empty when cancelled.
    virtual QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                                  const QStringList& nameFilters);
    // The text as typed, or none for "Cancel".
    virtual std::optional<QString> textInput(const QString& title, const QString& message,
                                             const QString& defaultValue);
    // textInput with its confirm button named `acceptLabel`; asks through textInput
    // unless overridden.
    virtual std::optional<QString> labelledTextInput(const QString& title, const QString& message,
                                                     const QString& defaultValue, const QString& acceptLabel);
    // The fields' texts as typed, or none for "Cancel".
    virtual std::optional<QStringList> form(const QString& title, const QString& message,
                                            const QList<DialogField>& fields, const QString& acceptLabel);
};
