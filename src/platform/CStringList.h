#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <vector>

// NUL-terminated copies of texts (file-name encoded), in the form exec wants them. Made
// before a child starts, so the child itself allocates nothing.
class CStringList {
public:
    explicit CStringList(const QStringList& texts)
    {
        m_storage.reserve(size_t(texts.size()));
        for (const QString& text : texts)
            m_storage.push_back(QFile::encodeName(text));
        for (QByteArray& bytes : m_storage)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }
    char* const* data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};
