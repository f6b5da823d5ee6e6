#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

// The body of a status card that is either idle (one muted line such as "Idle") or
// shows its content. The content is made when the card first leaves idle (a fresh
// window shows only idle lines) and then stays alive while idle, so its own state (an
// unfolded list, a chosen tab) survives a quiet spell.
class ChatStatusCardBody : public QWidget {
    Q_OBJECT
public:
    // Makes the content, which shows the state as it is when it is made. The idle text is
    // shown verbatim.
    using ContentMaker = std::function<QWidget*()>;

    ChatStatusCardBody(const QString& idleText, ContentMaker makeContent, QWidget* parent = nullptr);

    void setIdle(bool idle);
    bool isIdle() const { return m_idle; }

    QLabel* idleLabel() const { return m_idleLabel; }
    // Made on the first ask, hidden while idle.
    QWidget* content();

private:
    bool m_idle = true;
    QLabel* m_idleLabel = nullptr;
    ContentMaker m_makeContent;
    QWidget* m_content = nullptr;
};
