#include "views/live/DesktopWindowCapture.h"

#include "platform/ProcessRunner.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "support/EventLoopWait.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The application's own window is found by its title and drawn at its own size, on any
// platform (offscreen included).
TEST(DesktopWindowCapture, OwnWindowsAreDrawnAtTheirSize)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Notes — Preview"));
    window.resize(160, 90);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isVisible(); }));

    DesktopWindowCapture capture;
    const QImage project = capture.capture(&LiveScreenPublisher::isProjectWindow);
    ASSERT_FALSE(project.isNull());
    EXPECT_EQ(project.size(), QSize(160, 90) * window.devicePixelRatio());
    // Owned by "DUZIVE", so the studio rule takes it too.
    EXPECT_FALSE(capture.capture(&LiveScreenPublisher::isStudioWindow).isNull());
    EXPECT_TRUE(capture.capture([](const QString&, const QString&) { return false; }).isNull());
}

// Another application's window on an X11 display, found in the window list by its title
// and owner and captured from the screen. Runs under xvfb-run (QT_QPA_PLATFORM=xcb).
TEST(DesktopWindowCaptureX11, AForeignWindowIsFoundByItsTitleAndCaptured)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X11 display";
    ProcessRunner::Options options;
    options.executable = QStringLiteral("xlogo");
    options.arguments = {QStringLiteral("-title"), QStringLiteral("iPhone 15 Simulator"), QStringLiteral("-geometry"),
                         QStringLiteral("200x120+10+10")};
    const ProcessRunner::Detached logo = ProcessRunner::startDetached(options);
    ASSERT_GT(logo.pid, 0) << logo.error.toStdString();

    DesktopWindowCapture capture;
    QString owner;
    QImage image;
    const bool found = processEventsUntil([&] {
        image = capture.capture([&](const QString& title, const QString& windowOwner) {
            if (!LiveScreenPublisher::isProjectWindow(title, windowOwner))
                return false;
            owner = windowOwner;
            return true;
        });
        return !image.isNull();
    });
    (void)ProcessRunner::terminateDetached(logo.pid);
    ASSERT_TRUE(found);
    EXPECT_EQ(owner, QStringLiteral("XLogo"));
    EXPECT_EQ(image.size(), QSize(200, 120));
}

} // namespace
