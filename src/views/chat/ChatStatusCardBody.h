#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The body of a status card that is either idle (one muted line such as "Idle") or
// shows its content. The content widget stays alive while idle, so its own state (an
// unfolded list, a chosen tab) survives a quiet spell.
class ChatStatusCardBody : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `content`. The idle text is shown verbatim.
    ChatStatusCardBody(const QString& idleText, QWidget* content, QWidget* parent = nullptr);

    void setIdle(bool idle);
    bool isIdle() const { return m_idle; }

    QLabel* idleLabel() const { return m_idleLabel; }
    QWidget* content() const { return m_content; }

private:
    bool m_idle = true;
    QLabel* m_idleLabel = nullptr;
    QWidget* m_content = nullptr;
};
