#pragma once

#include "support/TestHome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A home like a user's, for the rule of what the agent may read: DUZIVE's own files, a
// private key beside the public ssh files, another tool's credentials, a project with
// its vault, an ordinary document; and the ways a user's machine reaches them under
// other paths: symbolic links in ~/Documents and a `cp -al` backup tree in ~/Backups
// made of hard links. Every guarded file holds kSecret, every readable one kOrdinary.
class GuardedHome {
public:
    static constexpr char kSecret[] = "SECRET-7f3a-do-not-show";
    static constexpr char kOrdinary[] = "ordinary text, fine to read\n";

    GuardedHome(); // inside a TestHome the caller holds; fails the test when it cannot be made

    QString home;
    QString project;    // in the install's Projects folder
    QStringList hidden; // the guarded files as they are
    QStringList links;  // the same files through a symbolic link
    QStringList backups; // the same files through a hard link in ~/Backups
    QStringList readable; // what the agent still reads: documents, project files, ~/.ssh's public files
};
