#pragma once

#include <QLibrary>
#include <QString>

#include <mutex>

// One of the program's own libraries beside its executable, loaded when a feature first
// needs it instead of at start-up (see ProgramModules). The library takes every symbol
// of the program from the executable that loads it. Its entry points are looked up by
// name; a program that links the library's code itself (the test programs) answers from
// its own copy instead, so the same seams serve both.
class ProgramModule {
public:
    explicit ProgramModule(QString path);
    ProgramModule(const ProgramModule&) = delete;
    ProgramModule& operator=(const ProgramModule&) = delete;

    // The media library: Qt Multimedia and Qt Pdf with the code that uses them.
    static ProgramModule& media();
    // `fileName` in the executable's folder.
    static QString besideExecutable(const char* fileName);

    QString path() const { return m_path; }

    // The entry point `name` (an extern "C" function without arguments returning the
    // seams), loading the library on the first call; null when it cannot be loaded or
    // lacks the entry, and then error() says why. Thread-safe; the library is opened once.
    void* entry(const char* name);
    // The entry point from the library file itself, even when the program links a copy.
    void* entryFromFile(const char* name);
    QString error() const;

private:
    bool open();

    const QString m_path;
    mutable std::mutex m_mutex;
    QLibrary m_library;
    bool m_tried = false;
    QString m_error;
};
