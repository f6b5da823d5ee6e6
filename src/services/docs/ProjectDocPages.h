#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The Markdown pages of a project's documentation set, built from one walk of the project.
namespace ProjectDocPages {

struct Inventory {
    QStringList sources; // relative paths of the source files, sorted
    QStringList files;   // relative paths of all files, sorted
    QMap<QString, int> extCounts; // files per lower-case extension ("" for none)
};

// Walks the project: build folders, "Docs" (at any depth), ".xcodeproj" bundles and hidden
// entries (but ".env.example") are left out.
Inventory walk(const QString& root);

// "Sources/App/Main.swift" has the page "Sources__App__Main.swift.md".
QString flatName(const QString& relative);

QString architecturePage(const QString& name, const QString& root, const Inventory& inv, const QStringList& targets,
                         const QString& researchNotes);
QString linksPage(const QString& name, const Inventory& inv);
QString filePage(const QString& relative, const QString& root, const QString& projectName, const QStringList& targets);
QString indexPage(const QString& name, const Inventory& inv, int pdfCount);

// The names declared at the very start of a line, first 40, each once.
QStringList extractSymbols(const QString& text, const QString& ext);

} // namespace ProjectDocPages
