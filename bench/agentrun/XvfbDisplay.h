#pragma once

#include <QProcess>
#include <QString>

// A private X display (Xvfb) for the start-up figures under X11; none when Xvfb is not
// installed. Stopped with the object.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return !m_name.isEmpty(); }
    // ":<n>"
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};
