#pragma once

#include <QMainWindow>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // The window shows the install-required view instead of the workspace.
    bool showsInstallRequired() const { return m_installRequired; }

private:
    bool m_installRequired = false;
};
