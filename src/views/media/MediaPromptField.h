#pragma once

#include <QPlainTextEdit>

// The studio's prompt: wraps its text and grows from 2 to at most 5 lines; Return submits
// (Shift+Return starts a new line).
class MediaPromptField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MediaPromptField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int heightForLines(int lines) const;
    void fitHeight();
};
