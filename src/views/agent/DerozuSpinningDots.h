#pragma once

#include <QDateTime>
#include <QWidget>
#include <memory>

// Three dots whose brightest one steps every 0.32 s. The active dot follows the clock
// alone, not the moment the spinner appeared, so a spinner rebuilt with its list keeps
// the sequence and every spinner on screen shows the same dot. Its ticks are aligned to
// the clock's steps and run only while the spinner is shown.
class DerozuSpinningDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 320;
    static constexpr int kWidth = 18;
    static constexpr int kHeight = 12;

    explicit DerozuSpinningDots(QWidget* parent = nullptr);
    ~DerozuSpinningDots() override;

    // The active dot (0, 1 or 2) at `now`: whole 0.32 s steps since 1 January 2001 UTC,
    // modulo 3. Times before that date count backwards and still give 0...2.
    static int activeDotIndex(const QDateTime& now);
    // Milliseconds from `now` to the next step of the sequence (1...320).
    static int msUntilNextStep(const QDateTime& now);

    // The dot drawn now, as of the last tick or show.
    int activeDot() const { return m_activeDot; }
    // True while the spinner's ticks are scheduled (only while shown).
    bool isTicking() const { return m_tick != nullptr; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void scheduleNextTick();

    int m_activeDot = 0;
    std::shared_ptr<void> m_tick;
};
