/*
 * Declares the widget-based implementation of the dialog interface; its calls return only after
 * the user has answered, and it adds no fields of its own.
 */
#pragma once

#include "platform/Dialogs.h"

// The Qt Widgets dialogs: message boxes and file panels, modal to the active window.
class WidgetDialogs final : public DialogsImpl {
public:
    // Installs a WidgetDialogs as the application's dialogs (at start-up).
    static void install();

    void alert(const QString& title, const QString& message) override;
    // True only when `defaultButton` was clicked; dismissing the box counts as `otherButton`.
    bool question(const QString& title, const QString& message, const QString& defaultButton,
                  const QString& otherButton) override;
    std::optional<QString> openFolder(const QString& title, const QString& startFolder,
                                      const QString& acceptLabel) override;
    std::optional<QString> openFile(const QString& title, const QString& startFolder,
                                    const QStringList& nameFilters) override;
    // Returns an empty list on cancel. With `allowFolders`, one result can mix files and folders.
    QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                          const QStringList& nameFilters) override;
    std::optional<QString> textInput(const QString& title, const QString& message,
                                     const QString& defaultValue) override;
    // nullopt means cancelled; an empty string means accepted with no text.
    std::optional<QString> labelledTextInput(const QString& title, const QString& message,
                                             const QString& defaultValue, const QString& acceptLabel) override;
};
