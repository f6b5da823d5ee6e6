#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;

// The Docs page: the list of the built-in documentation pages beside the body of the
// chosen one, with bold and code spans styled and block markup shown as written.
class DocsSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `pageId` is the page shown first; `onSelect` learns each page the user picks (the
    // window keeps it while the section changes).
    DocsSettingsPage(const QString& pageId, std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

    QListWidget* pageList() const { return m_list; }
    QLabel* bodyLabel() const { return m_body; }

private:
    void showPage(const QString& pageId);

    QListWidget* m_list = nullptr;
    QLabel* m_body = nullptr;
};
