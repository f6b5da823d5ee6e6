#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The installer's one window: a short wizard (welcome, location, finish, or the page of an
// existing install) with a status line and a row of buttons. Its state lives here and
// starts fresh at every start; what happens on disk is InstallProcedure's.
class InstallerWizardView : public QWidget {
    Q_OBJECT
public:
    // How the wizard leaves: start the installed application (false when it could not)
    // and quit. Tests put recorders here.
    struct Exit {
        std::function<bool(const QString& appBundlePath)> launch;
        std::function<void()> quit;
    };
    // The wizard's state, in the order the pages read it.
    struct State {
        int step = 0; // 0 welcome, 1 location, else finish
        QString installRoot;
        QString status;
        bool isWorking = false;
        bool finished = false;
        bool alreadyInstalled = false;
    };

    // `installerBundle` is the folder that holds the installer's program.
    InstallerWizardView(QString installerBundle, QString desktopFolder, Exit exit, QWidget* parent = nullptr);
    ~InstallerWizardView() override;

    const State& state() const { return m_state; }

    // The operations behind the wizard's buttons.
    void detectExistingInstall();
    void pickFolder();
    std::optional<QString> payloadAppURL() const;
    QCoro::Task<> runInstall();
    void launchInstalledApp();

    // What tests read and press.
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* installButton() const { return m_install; }
    QPushButton* launchButton() const { return m_launch; }
    QPushButton* quitButton() const { return m_quit; }
    QPushButton* chooseButton() const { return m_choose; }
    QLineEdit* folderField() const { return m_folder; }
    QLabel* statusLabel() const { return m_statusLabel; }
    // The page shown: "welcome", "location", "finish" or "alreadyInstalled".
    QString currentPageName() const;
    // The texts of the page shown, top to bottom.
    QStringList pageTexts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWelcome();
    QWidget* buildLocation();
    // The finish and already-installed pages: a green check title over one path text.
    QWidget* buildDonePage(const QString& title, QLabel*& text);
    // Shows the state: page, texts, status line, buttons.
    void refresh();

    QString m_installerBundle;
    QString m_desktopFolder;
    Exit m_exit;
    State m_state;
    bool m_shown = false;
    // The root of the install found at start, shown on its page.
    QString m_existingRoot;

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_willCreate[3] = {};
    QLabel* m_finishPath = nullptr;
    QLabel* m_existingPath = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_launch = nullptr;
    QPushButton* m_quit = nullptr;
};
