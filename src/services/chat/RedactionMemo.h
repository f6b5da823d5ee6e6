#pragma once

#include <QString>

// The secret redactor's answer for texts it has masked before. A chat is saved whole
// after every message, so without this every save masked every earlier message again,
// which cost as much as writing the file. The redactor works on the text alone, so a
// text seen before gets the same answer. Holds texts up to a bound of characters, then
// starts afresh; safe on any thread.
namespace RedactionMemo {

// SecretRedactor::redact(text), remembered.
QString redact(const QString& text);

} // namespace RedactionMemo
