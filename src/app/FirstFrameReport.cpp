#include "app/FirstFrameReport.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaintFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // The time is taken as the frame starts to paint; stdout is flushed at once
            // because the program goes on running.
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("FIRST_FRAME %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace FirstFrameReport {

void installIfAsked()
{
    if (qEnvironmentVariable("DUZIVE_REPORT_FIRST_FRAME") != QLatin1String("1"))
        return;
    qApp->installEventFilter(new FirstPaintFilter(qApp));
}

} // namespace FirstFrameReport
