#pragma once

#include <QList>
#include <QString>

// The seven built-in documentation pages of the settings window's Docs section, in
// their order. Bodies are Markdown; each begins with a level-one heading.
namespace SettingsDocPages {

struct Page {
    QString id;
    QString title;
    QString body;
};

// Built at each call: the texts name the hosts the settings hold now.
QList<Page> pages();

// The vendor web site's domain name, taken from the cloud settings' API base.
QString vendorDomain();

// The text as rich text: headings ("#" to "###" at a line's start) drawn as titles
// without their marks, bold and code spans styled, everything else (list and table
// lines, line breaks) shown as written. Linear in the text.
QString inlineMarkdownHtml(const QString& markdown);

} // namespace SettingsDocPages
