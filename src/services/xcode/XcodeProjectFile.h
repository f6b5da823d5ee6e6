#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// What an Xcode project file ("<name>.xcodeproj/project.pbxproj") says of the project's
// files: its groups as the project navigator arranges them and its targets with the
// files they build. Every path is resolved against the folder that holds the bundle; an
// entry that lies outside that folder (a product, an SDK framework, a path that climbs
// out) is left out, so the file names nothing beyond the project. Reads the disk on the
// caller's thread: not the main thread.
struct XcodeProjectFile {
    // One member of a group.
    struct Item {
        enum class Kind {
            group,  // a group of the project file (with or without a folder of its own)
            file,   // a file reference
            folder, // a folder the project takes whole (a folder reference or a synchronised folder)
        };
        Kind kind = Kind::file;
        QString name;
        // Absolute; for a group without a path, its parent's.
        QString path;
        QList<Item> children; // a group's members, in the project file's order
    };
    struct Target {
        QString name;
        QString productType;
        // The files of its sources phase and the folders it takes whole, in order.
        QList<Item> sources;
    };

    // The project's main group's members.
    QList<Item> groups;
    QList<Target> targets;

    // The project file of `bundle` (a ".xcodeproj" folder) read, or why it could not be:
    // missing, unreadable, too large, not a property list or not a project.
    static std::variant<XcodeProjectFile, QString> read(const QString& bundle);
};
