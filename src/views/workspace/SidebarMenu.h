#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QPoint;
class QWidget;

// One entry of a sidebar context menu: a titled action, or a divider (no title).
struct SidebarMenuItem {
    QString title;
    bool destructive = false;
    std::function<void()> action;

    static SidebarMenuItem divider() { return {}; }
    bool isDivider() const { return title.isEmpty(); }
};

// The context menus of the sidebar, kept as lists so that what a menu offers can be read
// and run without showing it.
namespace SidebarMenu {

using Items = QList<SidebarMenuItem>;

// The titles in order, "-" for a divider.
QStringList titles(const Items& items);
// Runs the action titled `title`; false when the menu has no such item.
bool trigger(const Items& items, const QString& title);
// Shows the menu at `globalPos` (nothing for an empty menu); destructive items marked
// with a red trash symbol.
void popup(const Items& items, QWidget* parent, const QPoint& globalPos);

} // namespace SidebarMenu
