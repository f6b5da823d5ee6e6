#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The text styles of the settings pages. Every label wraps, so a narrow window never
// cuts a line.
namespace SettingsText {

QLabel* body(const QString& text, QWidget* parent);
// Caption font in the secondary colour.
QLabel* caption(const QString& text, QWidget* parent);
// Body font in the secondary colour.
QLabel* secondary(const QString& text, QWidget* parent);
QLabel* headline(const QString& text, QWidget* parent);
// Caption font in a monospaced face (paths, the log).
QLabel* monospacedCaption(const QString& text, QWidget* parent);
// The leading-aligned column of a page, without margins, `spacing` apart.
QVBoxLayout* pageColumn(QWidget* page, int spacing);
// A row: the title at the leading end, `control` at the trailing end.
QHBoxLayout* labelledRow(const QString& title, QWidget* control, QWidget* parent);

} // namespace SettingsText
