#pragma once

#include "XSession.h"

#include <QList>
#include <QRect>

/// A person typing into Orvella's search field on a real X display, timed from the screen: for
/// each key, when its letter shows in the field and when the list under it changes and settles.
class DisplaySearch
{
public:
    explicit DisplaySearch(const QString &display);

    /// Waits for the window and its list, types `searchKeys` and prints what each key took;
    /// returns the program's exit code.
    int run();

private:
    /// What one key took, in milliseconds from the key; a negative time: not seen.
    struct Timing
    {
        double letter = -1;
        double listFirst = -1;
        double listSettled = -1;
    };

    [[nodiscard]] bool waitForWindow();
    /// Waits until `area` has not changed for `quiet` ms; false when it still moves at `limit` ms.
    [[nodiscard]] bool waitUntilStill(const QRect &area, int quiet, int limit) const;
    [[nodiscard]] Timing type(QChar key) const;
    static void report(const QList<Timing> &timings);

    XSession m_session;
    QRect m_window;
    QRect m_field;
    QRect m_list;
};
