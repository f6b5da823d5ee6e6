/*
 * Drives the server settings section through its buttons and its add dialog, then checks the
 * widgets, the store behind them, and a second store built afterwards that has to find the
 * persisted result. The fixture owns one store and one section built on it, and the tests begin
 * with the two built-in servers. Selecting a server reaches the store during the click, while the
 * redraw is awaited through the event loop, so rows are looked up again by id instead of being
 * kept as pointers.
 */
#include "services/account/DuziveServerStore.h"
#include "support/EventLoopWait.h"
#include "support/TestHome.h"
#include "views/settings/ServerManagementSettingsSection.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ServerManagementSettingsSectionTest : public TestHomeFixture {
protected:
    // Null when no row has this id; the tests use that both to prove a row exists and to wait for
    // its removal.
    QWidget* row(const QString& id) const { return section.findChild<QWidget*>("ServerRow:" + id); }
    int trashButtons() const
    {
        int count = 0;
        for (QToolButton* button : section.findChildren<QToolButton*>("RemoveServer"))
            count += button->parentWidget() != nullptr ? 1 : 0;
        return count;
    }
    QPushButton* buttonIn(QWidget* parent, const QString& text) const
    {
        // Searches all depths below the parent and compares the whole visible text, so "Add
        // Server…" needs its single ellipsis character. The null result is used as well: a row
        // without a "Use" button is the active one.
        for (QPushButton* button : parent->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QString activeLine() const { return section.findChild<QLabel*>("ActiveServerLine")->text(); }

    void addThroughDialog(const QString& name, const QString& base)
    {
        buttonIn(&section, "Add Server…")->click();
        QDialog* dialog = section.addDialog();
        // A fatal assertion needs a function returning void, and it leaves only this helper; the
        // calling test carries on.
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("ServerNameField")->setText(name);
        dialog->findChild<QLineEdit*>("ServerBaseField")->setText(base);
        buttonIn(dialog, "Add")->click();
        EXPECT_FALSE(dialog->isVisible());
        // Lets queued events run before the caller looks at rows or opens the dialog again.
        QCoreApplication::processEvents();
    }

    // Must stay above the section: members are built in this order, so the store exists when the
    // section receives it and is destroyed after it.
    DuziveServerStore store;
    ServerManagementSettingsSection section{store};
};

} // namespace

TEST_F(ServerManagementSettingsSectionTest, TheBuiltInServersCarryNoTrashAndTheActiveOneTheMark)
{
    ASSERT_NE(row("duzive-cloud"), nullptr);
    ASSERT_NE(row("local-lan"), nullptr);
    EXPECT_EQ(trashButtons(), 0);
    EXPECT_NE(row("duzive-cloud")->findChild<QLabel*>("checkmark.circle.fill"), nullptr);
    EXPECT_EQ(buttonIn(row("duzive-cloud"), "Use"), nullptr);
    EXPECT_NE(buttonIn(row("local-lan"), "Use"), nullptr);
    EXPECT_EQ(section.activeIconName(), "cloud.fill");

    buttonIn(row("local-lan"), "Use")->click();
    EXPECT_EQ(store.activeServerId(), "local-lan");
    // The store already holds the new id here; only the icon needs the event loop.
    EXPECT_TRUE(processEventsUntil([&] { return section.activeIconName() == "wifi"; }));
    EXPECT_EQ(activeLine(), "Active: " + store.activeServer().name);
    EXPECT_EQ(DuziveServerStore(nullptr).activeServerId(), "local-lan"); // kept for the next start
}

TEST_F(ServerManagementSettingsSectionTest, AddingTrimsTheBaseAndCancellingKeepsTheTypedText)
{
    addThroughDialog("", "  https://mine.example  \n");
    // With no name typed, the trimmed base serves as the name too. Both the blanks and the line
    // break around the address have to go.
    const DuziveServerProfile added = store.servers().last();
    EXPECT_EQ(added.name, "https://mine.example");
    EXPECT_EQ(added.baseURL, "https://mine.example");
    // Adding a server does not select it.
    EXPECT_EQ(store.activeServerId(), "duzive-cloud");
    EXPECT_EQ(DuziveServerStore(nullptr).servers().size(), 3);

    // A blank base adds nothing; the fields are emptied all the same.
    addThroughDialog("Blank", "   ");
    EXPECT_EQ(store.servers().size(), 3);
    buttonIn(&section, "Add Server…")->click();
    EXPECT_EQ(section.addDialog()->findChild<QLineEdit*>("ServerNameField")->text(), "");

    // Typed into the dialog opened just above. Cancelling drops that dialog, yet the text comes
    // back in the next one, whereas a press on Add empties the fields.
    section.addDialog()->findChild<QLineEdit*>("ServerNameField")->setText("Half typed");
    buttonIn(section.addDialog(), "Cancel")->click();
    EXPECT_EQ(section.addDialog(), nullptr);
    buttonIn(&section, "Add Server…")->click();
    EXPECT_EQ(section.addDialog()->findChild<QLineEdit*>("ServerNameField")->text(), "Half typed");
    EXPECT_EQ(store.servers().size(), 3);
}

TEST_F(ServerManagementSettingsSectionTest, DeletingTheActiveAddedServerMakesTheCloudActive)
{
    addThroughDialog("Mine", "https://mine.example");
    const QString id = store.servers().last().id;
    buttonIn(row(id), "Use")->click();
    EXPECT_TRUE(processEventsUntil([&] { return buttonIn(row(id), "Use") == nullptr; }));
    // An added server has the same icon as the built-in cloud, so the icon cannot show that the
    // switch happened; the vanished "Use" button does.
    EXPECT_EQ(section.activeIconName(), "cloud.fill");
    EXPECT_EQ(trashButtons(), 1);

    row(id)->findChild<QToolButton*>("RemoveServer")->click();
    EXPECT_TRUE(processEventsUntil([&] { return row(id) == nullptr; }));
    // The active id must not keep pointing at the deleted server, so it falls back to the built-in
    // cloud, in the store and in what is persisted.
    EXPECT_EQ(store.activeServerId(), "duzive-cloud");
    EXPECT_NE(row("duzive-cloud")->findChild<QLabel*>("checkmark.circle.fill"), nullptr);
    const DuziveServerStore reloaded(nullptr);
    EXPECT_EQ(reloaded.servers().size(), 2);
    EXPECT_EQ(reloaded.activeServerId(), "duzive-cloud");
}

TEST_F(ServerManagementSettingsSectionTest, TheStoreRefusesTheBuiltInsAndRemovesEveryCopy)
{
    store.removeServer("duzive-cloud");
    store.removeServer("local-lan");
    EXPECT_EQ(store.servers().size(), 2);
    QList<DuziveServerProfile> servers = store.servers();
    // One copy sits between the built-ins and one behind them, under different names. A removal
    // that stopped at the first match would leave "Two"; five entries must shrink to three with
    // their order kept.
    servers.insert(1, {"dup", "One", "https://one"});
    servers.append({"dup", "Two", "https://two"});
    servers.append({"other", "Other", "https://other"});
    store.setServers(servers);
    store.removeServer("dup");
    QStringList ids;
    for (const DuziveServerProfile& p : store.servers())
        ids << p.id;
    EXPECT_EQ(ids, (QStringList{"duzive-cloud", "local-lan", "other"}));
    EXPECT_EQ(DuziveServerStore(nullptr).servers().size(), 3);
}
