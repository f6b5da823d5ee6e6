/*
 * Registers a BrowserRefusal that gives a reason, then one that gives none, and compares the label
 * texts of a panel built after each. The order matters: each panel has to find its own
 * registration in place when it is constructed.
 */
#include "views/workspace/BrowserSidebarDetail.h"

#include "platform/ServiceRegistry.h"
#include "views/workspace/BrowserRefusal.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

QStringList hintLines(const QWidget& panel)
{
    QStringList lines;
    for (const QLabel* label : panel.findChildren<QLabel*>())
        lines << label->text();
    return lines;
}

} // namespace

TEST(BrowserSidebarDetail, ABrowserThatCannotRunSaysWhyInsteadOfPromising)
{
    ServiceRegistry::set<BrowserRefusal>(
        std::make_shared<BrowserRefusal>(BrowserRefusal{[] { return std::optional<QString>("it does not run as root"); }}));
    const BrowserSidebarDetail refused;
    EXPECT_EQ(hintLines(refused), (QStringList{"BROWSER", "Not available: it does not run as root"}));

    ServiceRegistry::set<BrowserRefusal>(
        std::make_shared<BrowserRefusal>(BrowserRefusal{[] { return std::optional<QString>(); }}));
    const BrowserSidebarDetail available;
    EXPECT_TRUE(hintLines(available).contains("Agent opens sites here — fills forms, clicks buttons, logs in"));
    // The registration was made through a static call, so it is replaced with null here to keep it
    // from reaching later tests in the process.
    ServiceRegistry::set<BrowserRefusal>(nullptr);
}
