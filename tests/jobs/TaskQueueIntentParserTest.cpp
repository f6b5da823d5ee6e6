/*
 * Feeds single chat messages to the task queue's intent parser and compares the whole resulting
 * intent, so a wrong title, reference or priority fails as surely as a wrong kind. The table runs
 * from empty and listing requests through adding, deleting, cancelling and setting priority to
 * submitting. Texts that only resemble a command must give the none intent.
 */
#include "services/jobs/TaskQueueIntentParser.h"

#include <gtest/gtest.h>

namespace {

using Intent = TaskQueueIntent;
using Priority = UserTaskPriority;

TEST(TaskQueueIntentParserTest, ReadsEachKindOfRequest)
{
    // Titles to add keep their case, while "Login Page" after cancel comes back in lower case. A
    // closing "with high priority" is cut from the title, but "make it high" sets the priority and
    // stays in it. "add task high priority" has no title left, so it is read as a priority change
    // for "add task". A trailing "send it" submits the text before it; alone it means nothing.
    const QList<std::pair<QString, Intent>> cases{
        {QString(), Intent::makeNone()},
        {QStringLiteral(" \n\t "), Intent::makeNone()},
        {QStringLiteral("Show tasks"), Intent::makeList()},
        {QStringLiteral("task queue please"), Intent::makeList()},
        {QStringLiteral("show me the tasks"), Intent::makeNone()},

        {QStringLiteral("add task Buy milk with high priority"), Intent::makeAdd(QStringLiteral("Buy milk"), Priority::high)},
        {QStringLiteral("Add a task fix the login page"), Intent::makeAdd(QStringLiteral("fix the login page"), Priority::normal)},
        {QStringLiteral("add task deploy the site make it high"),
         Intent::makeAdd(QStringLiteral("deploy the site make it high"), Priority::high)},
        {QStringLiteral("Enqueue Write Docs PRIORITY LOW"), Intent::makeAdd(QStringLiteral("Write Docs"), Priority::low)},
        {QStringLiteral("add to the queue Tidy up"), Intent::makeAdd(QStringLiteral("Tidy up"), Priority::normal)},
        {QStringLiteral("add task"), Intent::makeNone()},
        {QStringLiteral("add task high priority"), Intent::makeSetPriority(QStringLiteral("add task"), Priority::high)},

        {QStringLiteral("delete task"), Intent::makeDelete(std::nullopt)},
        {QStringLiteral("remove task build the docs"), Intent::makeDelete(QStringLiteral("build the docs"))},
        {QStringLiteral("Cancel the task Login Page"), Intent::makeCancel(QStringLiteral("login page"))},
        {QStringLiteral("abort task"), Intent::makeCancel(std::nullopt)},

        {QStringLiteral("make it high priority"), Intent::makeSetPriority(std::nullopt, Priority::high)},
        {QStringLiteral("set the build task to low priority"),
         Intent::makeSetPriority(QStringLiteral("set the build task to"), Priority::low)},
        {QStringLiteral("high priority please"), Intent::makeSetPriority(QStringLiteral("please"), Priority::high)},
        {QStringLiteral("Docs make it low"), Intent::makeSetPriority(QStringLiteral("docs make it low"), Priority::low)},

        {QStringLiteral("go ahead"), Intent::makeNone()},
        {QStringLiteral("run task Build the App"), Intent::makeSubmit(QStringLiteral("build the app"))},
        {QStringLiteral("Refactor the parser and send"), Intent::makeSubmit(QStringLiteral("Refactor the parser"))},
        {QStringLiteral("Write the release notes send it"), Intent::makeSubmit(QStringLiteral("Write the release notes"))},
        {QStringLiteral("Send It"), Intent::makeNone()},
        {QStringLiteral("build the app"), Intent::makeNone()},
    };
    for (const auto& [text, expected] : cases) {
        const Intent got = TaskQueueIntentParser::parse(text);
        EXPECT_EQ(got, expected) << text.toStdString() << " -> kind " << int(got.kind) << " title '"
                                 << got.title.toStdString() << "' reference '"
                                 << got.reference.value_or(QStringLiteral("<none>")).toStdString() << "' text '"
                                 << got.text.toStdString() << "'";
    }
}

} // namespace
