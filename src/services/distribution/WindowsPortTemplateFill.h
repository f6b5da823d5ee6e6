#pragma once

#include <QHash>
#include <QString>

// Puts values into a file template: every «Name» whose name is a key is replaced by its
// value, in one pass, so a value that itself reads like a placeholder stays as it is.
// Unknown placeholders are left in place.
namespace WindowsPortTemplateFill {

QString fill(QStringView text, const QHash<QString, QString>& values);

} // namespace WindowsPortTemplateFill
