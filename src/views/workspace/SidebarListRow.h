#pragma once

#include "views/common/PlainButton.h"
#include "views/workspace/SidebarMenu.h"

#include <QColor>
#include <functional>

// A clickable row of a sidebar list: whatever its layout holds, on a rounded background
// of its fill colour (none by default), with the context menu its provider gives.
class SidebarListRow : public PlainButton {
    Q_OBJECT
public:
    explicit SidebarListRow(QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    // Asked each time the menu opens, so that it shows what holds then.
    void setMenuProvider(std::function<SidebarMenu::Items()> provider);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QColor m_fill = Qt::transparent;
    std::function<SidebarMenu::Items()> m_menu;
};
