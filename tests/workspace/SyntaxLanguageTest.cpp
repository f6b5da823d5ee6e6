/*
 * Fixes how a file path is mapped to a language, and the labels and keyword lists the languages
 * carry.
 */
#include "services/workspace/SyntaxLanguage.h"

#include <gtest/gtest.h>

namespace {

TEST(SyntaxLanguage, FromPathByLowerCasedExtension)
{
    // Only the last extension of the last path part counts: "archive.tar.gz" is judged by "gz",
    // and the dot in "v1.2/notes" belongs to a folder. A slash at the end is ignored, so "dir.py/"
    // is still Python. No path, an empty one, a bare final dot and an unlisted extension such as
    // "jsx" all give plain.
    const std::pair<std::optional<QString>, SyntaxLanguage> cases[] = {
        {std::nullopt, SyntaxLanguage::plain},
        {QString("README.MD"), SyntaxLanguage::markdown},
        {QString("Makefile"), SyntaxLanguage::plain},
        {QString("src/app.ts"), SyntaxLanguage::javascript},
        {QString("main.c"), SyntaxLanguage::cpp},
        {QString("/x/main.h"), SyntaxLanguage::cpp},
        {QString("archive.tar.gz"), SyntaxLanguage::plain},
        {QString("View.jsx"), SyntaxLanguage::plain},
        {QString("Sources/App/ContentView.swift"), SyntaxLanguage::swift},
        {QString("run.ZSH"), SyntaxLanguage::shell},
        {QString("sketch.ino"), SyntaxLanguage::arduino},
        {QString("config.yml"), SyntaxLanguage::yaml},
        {QString("dir.py/"), SyntaxLanguage::python},
        {QString("v1.2/notes"), SyntaxLanguage::plain},
        {QString("file."), SyntaxLanguage::plain},
        {QString(""), SyntaxLanguage::plain},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.value_or("<none>").toStdString());
        EXPECT_EQ(syntaxLanguageFrom(path), expected);
    }
}

TEST(SyntaxLanguage, LabelsAndKeywords)
{
    EXPECT_EQ(label(SyntaxLanguage::cpp), "C++");
    EXPECT_EQ(label(SyntaxLanguage::plain), "Plain Text");
    EXPECT_EQ(label(SyntaxLanguage::javascript), "JavaScript");
    // Adding or removing a keyword changes these counts, and the two lookups by index also hold
    // the order in place, so an edit to a list has to be repeated here.
    EXPECT_EQ(keywords(SyntaxLanguage::swift).size(), 15);
    EXPECT_EQ(keywords(SyntaxLanguage::python).size(), 13);
    EXPECT_EQ(keywords(SyntaxLanguage::python).at(7), "elif");
    EXPECT_EQ(keywords(SyntaxLanguage::cpp).size(), 10);
    EXPECT_EQ(keywords(SyntaxLanguage::shell).size(), 11);
    EXPECT_EQ(keywords(SyntaxLanguage::html).size(), 8);
    EXPECT_EQ(keywords(SyntaxLanguage::arduino).at(5), "Serial");
    EXPECT_TRUE(keywords(SyntaxLanguage::json).isEmpty());
}

} // namespace
