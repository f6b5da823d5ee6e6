#pragma once

#include <QString>
#include <QStringList>

// What a DUZIVE that was killed (or crashed) left of its commands' temporary folders
// (CommandTempFolder.h): a run removes its folder once its sandbox has ended, but a
// process that ends mid-command, or quits while a command's background job still runs,
// leaves it behind. Other DUZIVEs and test programs use the same temporary folder at the
// same time: only a folder whose maker has ended is swept, only a folder of this user's,
// and never through a link.
namespace CommandTempSweep {

struct Swept {
    QStringList removed;
    QStringList failed; // each with why
};

// Removes the folders in `base` (the temporary folder) that processes now ended made.
// Blocks on the file system: worker threads only.
Swept sweep(const QString& base);

// At start: sweeps the temporary folder on the work pool and logs what it removed;
// returns at once.
void start();

} // namespace CommandTempSweep
