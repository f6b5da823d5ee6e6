#pragma once

#include "services/foundation/InstallFolderBuilder.h"
#include "views/onboarding/InstallAppLauncher.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// Shown in place of the workspace while no usable install exists: it explains that the
// application lives in an install folder of its own and offers to make one in a folder
// the user picks, with a copy of the application that it starts before this one quits.
class InstallRequiredView : public QWidget {
    Q_OBJECT

public:
    // What the setup does once the install is written, in this order: shut down (the
    // application switches its quit dialog off and runs its orderly shutdown), start the
    // copy, end the application.
    struct Exit {
        std::function<void()> shutDown;
        std::function<bool(const QString& appBundlePath)> launch = &InstallAppLauncher::launch;
        std::function<void()> terminate;
    };

    explicit InstallRequiredView(Exit exit, InstallFolderBuilder::Source source = InstallFolderBuilder::Source::running(),
                                 QWidget* parent = nullptr);

    // True when the root must show this view: no usable install layout, and the
    // environment does not skip the gate ("DUZIVE_SKIP_INSTALL_GATE" exactly "1").
    static bool isNeeded(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // The explanation names the program the setup installs from `source`.
    static QString explanationMarkdown(const InstallFolderBuilder::Source& source);
    static QString setupButtonTitle();
    static QString panelMessage();

    QLabel* titleLabel() const { return m_title; }
    QLabel* explanationLabel() const { return m_explanation; }
    QPushButton* setupButton() const { return m_setup; }
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // The inline setup is over: `installed` when the layout was written and the
    // application told to end; false after a cancel or a failure (the view stays).
    void setupEnded(bool installed);

private:
    QCoro::Task<> runInlineSetup();
    void setBusy(bool busy);

    Exit m_exit;
    InstallFolderBuilder::Source m_source;
    bool m_busy = false;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_setup = nullptr;
};
