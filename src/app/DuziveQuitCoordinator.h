#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class DuziveProcessManager;
class QObject;

// The one way the application quits: every terminate request goes through here, which
// asks the user once ("Quit" or "Cancel") and, when confirmed, runs the orderly
// shutdown before the application ends. Callers that confirm on their own (the inline
// install setup) set suppressConfirmation first, so their quit shows no dialog.
// Main thread.
class DuziveQuitCoordinator {
public:
    // What raised a quit; its text goes into the log line and the shutdown reason.
    enum class Source { cmdQ, quitMenu, closeWindow, autoUpdate, installerGate };
    static QString toRaw(Source source);

    // Over DuziveProcessManager::shared(), ending the event loop to terminate.
    static DuziveQuitCoordinator& shared();

    // `terminate` ends the application (tests record it instead).
    DuziveQuitCoordinator(DuziveProcessManager& processes, std::function<void()> terminate);
    ~DuziveQuitCoordinator();
    DuziveQuitCoordinator(const DuziveQuitCoordinator&) = delete;
    DuziveQuitCoordinator& operator=(const DuziveQuitCoordinator&) = delete;

    // False at start; once set it stays set for the rest of the process.
    bool suppressConfirmation() const { return m_suppressConfirmation; }
    void setSuppressConfirmation() { m_suppressConfirmation = true; }
    bool quitDialogVisible() const { return m_quitDialogVisible; }

    // A terminate request: without suppression the user is asked first. When the quit
    // goes ahead the shutdown runs with "user confirmed quit" (it does nothing when it
    // ran already) and the application is told to end. True when it ends.
    bool requestTerminate();

    // Every close of an attached window comes to windowShouldClose: the program has one
    // workspace, so closing a window means quitting. Attaching twice does nothing; a
    // window leaves the table when it is destroyed.
    void attachWindow(QWidget* window);
    bool isAttached(const QWidget* window) const;
    // Whether `window` may close. Without suppression the close is always refused: the
    // user is asked once (no second dialog while one is up) and a confirmed close hides
    // the window and quits the application instead. With suppression the shutdown runs
    // (once) and the application ends as well: a window closed after a confirmed quit
    // must not leave a program running with its services stopped.
    bool windowShouldClose(QWidget* window);

private:
    // True when the user chose "Quit"; false at once while a dialog is already shown.
    bool presentQuitDialog(Source source);

    DuziveProcessManager& m_processes;
    std::function<void()> m_terminate;
    bool m_suppressConfirmation = false;
    bool m_quitDialogVisible = false;
    QList<QPointer<QWidget>> m_attachedWindows;
    std::unique_ptr<QObject> m_closeFilter;
};
