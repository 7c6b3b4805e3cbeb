#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

/// A client of a real X display that acts as a person at the keyboard and looks at the screen:
/// it finds a window, clicks and types through the XTest extension, and reads parts of the screen
/// back to tell when they change.
class XSession
{
public:
    /// Connects to `display` (":99"); `connected()` tells whether it could.
    explicit XSession(const QString &display);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    [[nodiscard]] bool connected() const { return m_connection != nullptr; }
    /// The screen rectangle of the first mapped top-level window whose class or instance name
    /// holds `windowClass`, ignoring case.
    [[nodiscard]] std::optional<QRect> findWindow(const QString &windowClass) const;
    /// Moves the pointer to `point` on the screen and clicks its first button there.
    void click(QPoint point) const;
    /// Presses and releases the key that types `keysym`; returns once the server has both.
    void key(uint32_t keysym) const;
    /// A fingerprint of what the screen shows in `area`: equal pictures give equal values.
    [[nodiscard]] uint64_t look(const QRect &area) const;

private:
    [[nodiscard]] uint8_t keycode(uint32_t keysym) const;
    /// Waits until the server has handled every request sent so far.
    void sync() const;

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
};
