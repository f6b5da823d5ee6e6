#pragma once

#include <QWidget>

// The sidebar's explanation of the terminal, shown while the centre column shows it.
// Static text; it reads no store.
class TerminalSidebarHint : public QWidget {
    Q_OBJECT
public:
    explicit TerminalSidebarHint(QWidget* parent = nullptr);
};
