#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Questions to the user: alerts, two-button questions and open panels. Callable from
// any thread: a worker waits until the main thread has the answer. The views install a
// Qt Widgets implementation at start; without one (headless runs) every question gets
// its negative answer. Tests install `ScriptedDialogs` from tests/support.
class DialogsImpl {
public:
    virtual ~DialogsImpl() = default;
    // Both run on the main thread.
    virtual void alert(const QString& title, const QString& message) = 0;
    // True for the default (first) button.
    virtual bool question(const QString& title, const QString& message,
                          const QString& defaultButton, const QString& otherButton) = 0;
    // `acceptLabel` names the confirm button (the toolkit's own text when empty).
    virtual std::optional<QString> openFolder(const QString& title, const QString& startFolder,
                                              const QString& acceptLabel) = 0;
    virtual std::optional<QString> openFile(const QString& title, const QString& startFolder,
                                            const QStringList& nameFilters) = 0;
    // Several items at once; folders too when `allowFolders`. Empty when cancelled. An
    // implementation without such a panel answers as a cancel.
    virtual QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                                  const QStringList& nameFilters)
    {
        (void)title, (void)acceptLabel, (void)allowFolders, (void)nameFilters;
        return {};
    }

    // One line of text under the title and message, with "OK" and "Cancel"; the text as
    // typed, or none for "Cancel". An implementation that cannot ask answers "Cancel".
    virtual std::optional<QString> textInput(const QString& title, const QString& message,
                                             const QString& defaultValue)
    {
        (void)title, (void)message, (void)defaultValue;
        return std::nullopt;
    }
    // textInput with its confirm button named `acceptLabel`; an implementation that
    // cannot name the button asks through textInput.
    virtual std::optional<QString> labelledTextInput(const QString& title, const QString& message,
                                                     const QString& defaultValue, const QString& acceptLabel)
    {
        (void)acceptLabel;
        return textInput(title, message, defaultValue);
    }
};

namespace Dialogs {

void install(std::shared_ptr<DialogsImpl> impl);
std::shared_ptr<DialogsImpl> installed();

// Where an alert goes when no implementation is installed (headless runs). The platform
// layer cannot reach the application log, so the application wires it in at start
// (e.g. to StudioLog::warn); until then such alerts go to Qt's warning output.
void setHeadlessAlertLog(std::function<void(const QString& line)> log);

void alert(const QString& title, const QString& message);
bool question(const QString& title, const QString& message,
              const QString& defaultButton, const QString& otherButton);
std::optional<QString> openFolder(const QString& title, const QString& startFolder = {},
                                  const QString& acceptLabel = {});
std::optional<QString> openFile(const QString& title, const QString& startFolder = {},
                                const QStringList& nameFilters = {});
QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                      const QStringList& nameFilters = {});
std::optional<QString> textInput(const QString& title, const QString& message, const QString& defaultValue);

// Asks for a new name for the item `current` ("Rename" and "Cancel"): the name typed,
// trimmed of white space and line breaks; none when cancelled or left blank.
std::optional<QString> promptRename(const QString& current);

} // namespace Dialogs
