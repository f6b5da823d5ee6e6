#include "views/platform/WidgetDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the next message box the way a user would: clicks the button with `text`, or
// presses Escape when `text` is empty. Records the texts the box showed.
struct BoxAnswerer {
    QString text;
    QStringList seen;

    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                arm(); // not shown yet
                return;
            }
            seen << box->windowTitle() << box->text();
            for (QAbstractButton* button : box->buttons())
                seen << button->text();
            if (text.isEmpty()) {
                box->reject();
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text)
                    button->click();
        });
    }
};

TEST(WidgetDialogs, QuestionIsTrueOnlyForTheDefaultButton)
{
    WidgetDialogs dialogs;
    const struct {
        const char* click;
        bool expected;
    } cases[] = {{"Allow", true}, {"Cancel", false}, {"", false}};
    for (const auto& c : cases) {
        BoxAnswerer answerer{QString::fromUtf8(c.click), {}};
        answerer.arm();
        EXPECT_EQ(dialogs.question(QStringLiteral("Run command?"), QStringLiteral("rm -rf build"),
                                   QStringLiteral("Allow"), QStringLiteral("Cancel")),
                  c.expected)
            << c.click;
        EXPECT_EQ(answerer.seen, QStringList({QStringLiteral("Run command?"), QStringLiteral("rm -rf build"),
                                              QStringLiteral("Allow"), QStringLiteral("Cancel")}));
    }
}

TEST(WidgetDialogs, AlertShowsTitleAndMessage)
{
    WidgetDialogs dialogs;
    BoxAnswerer answerer{QStringLiteral("OK"), {}};
    answerer.arm();
    dialogs.alert(QStringLiteral("Build failed"), QStringLiteral("See the log"));
    ASSERT_GE(answerer.seen.size(), 2);
    EXPECT_EQ(answerer.seen.mid(0, 2), QStringList({QStringLiteral("Build failed"), QStringLiteral("See the log")}));
}

} // namespace
