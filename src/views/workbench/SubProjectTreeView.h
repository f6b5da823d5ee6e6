#pragma once

#include <QListView>
#include <QUrl>
#include <functional>

class SubProjectTreeModel;

// The file tree of the active sub-project: one painted line per visible node, indented
// 12 points a level. A folder's chevron opens or closes it; a file's name opens the file
// through `onOpen`; a folder's name does nothing. No selection, no hover, no menu.
class SubProjectTreeView : public QListView {
    Q_OBJECT
public:
    // The parts of a line a press can hit.
    enum class Part { none, chevron, name };

    explicit SubProjectTreeView(QWidget* parent = nullptr);

    SubProjectTreeModel* treeModel() const { return m_model; }
    void setOnOpen(std::function<void(const QUrl&)> onOpen) { m_onOpen = std::move(onOpen); }

    // What a press at `position` (viewport coordinates) hits, and on which line.
    std::pair<int, Part> hit(const QPoint& position) const;
    // A press on a part of line `row`: the chevron flips a folder, a file's name opens it.
    void press(int row, Part part);

    // Where the parts of a line at `depth` lie inside its rectangle.
    static QRect chevronRect(const QRect& line, int depth);
    static QRect nameRect(const QRect& line, int depth);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SubProjectTreeModel* m_model = nullptr;
    std::function<void(const QUrl&)> m_onOpen;
};
