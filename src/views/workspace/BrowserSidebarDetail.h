#pragma once

#include <QWidget>

// The sidebar's explanation of the built-in browser, shown while the centre column shows
// it, or why the browser cannot run here. Static text; it reads no store.
class BrowserSidebarDetail : public QWidget {
    Q_OBJECT
public:
    explicit BrowserSidebarDetail(QWidget* parent = nullptr);
};
