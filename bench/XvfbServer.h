#pragma once

#include <QProcess>
#include <QString>

/// A virtual X display of its own (Xvfb) for as long as this object lives: a real X server, so a
/// window on it draws, takes keys and is read back as on a desktop, with nobody else's windows.
class XvfbServer
{
public:
    /// Starts Xvfb with one screen of `width` by `height`; `display()` is empty when it failed.
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    /// The display's name, as DISPLAY takes it (":12").
    [[nodiscard]] QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
