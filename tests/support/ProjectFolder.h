#pragma once

#include <QByteArray>
#include <QString>
#include <map>

// Makes `folder` (and its parents) with the given files, paths relative to it, and returns
// it as the workspace normalises it; a file that cannot be written fails the test.
QString makeProjectFolder(const QString& folder, const std::map<QString, QByteArray>& files);
