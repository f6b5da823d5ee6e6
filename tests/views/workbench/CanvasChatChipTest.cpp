/*
 * Checks the chat chip's title and line count rules through static calls, then clicks its buttons.
 */
#include "views/workbench/CanvasChatChip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QToolButton>

namespace {

TEST(CanvasChatChip, TitleAndLineCount)
{
    // The file name from the path wins over the language, and with neither the title is generic.
    EXPECT_EQ(CanvasChatChip::title(QString("Sources/App/ContentView.swift"), "x"), "ContentView.swift");
    EXPECT_EQ(CanvasChatChip::title(std::nullopt, "Swift"), "Swift");
    EXPECT_EQ(CanvasChatChip::title(std::nullopt, ""), "Code block");

    EXPECT_EQ(CanvasChatChip::lineCount(""), 1);
    EXPECT_EQ(CanvasChatChip::lineCount("one"), 1);
    // Three newlines make four lines, so a trailing newline counts; empty text still counts as
    // one.
    EXPECT_EQ(CanvasChatChip::lineCount("a\nb\nc\n"), 4);

    CanvasChatChip chip(std::nullopt, "one", "", {});
    EXPECT_EQ(chip.linesText(), "1 lines · shown in Canvas");
    EXPECT_EQ(chip.copyButton()->toolTip(), "Copy code");
}

TEST(CanvasChatChip, ButtonsCopyAndOpen)
{
    int opened = 0;
    const QString code = "  int main() {}\n\n";
    CanvasChatChip chip(QString("main.cpp"), code, "main.cpp", [&] { ++opened; });
    int appeared = 0;
    QObject::connect(&chip, &CanvasChatChip::appeared, [&] { ++appeared; });
    chip.show();
    EXPECT_EQ(appeared, 1);

    chip.copyButton()->click();
    // Leading spaces and trailing newlines must reach the clipboard untrimmed.
    EXPECT_EQ(QApplication::clipboard()->text(), code);
    // Copying must not run the open callback.
    EXPECT_EQ(opened, 0);

    chip.openButton()->click();
    chip.openButton()->click();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(chip.openButton()->text(), "Open Canvas");
}

} // namespace
