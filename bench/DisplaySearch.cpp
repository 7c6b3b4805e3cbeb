#include "DisplaySearch.h"

#include "SearchKeys.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// The keysym of Backspace; a letter's, a digit's and the hyphen's are their Latin-1 codes.
constexpr uint32_t backspaceKeysym = 0xff08;
// How long the field is watched before a key: longer than the text cursor's blink, so both of
// its looks are known and neither is taken for the letter.
constexpr int lookBeforeKey = 1200;
// A key's list counts as drawn once nothing in it has changed for this long.
constexpr int settledAfter = 1000;
constexpr int keyLimit = 10'000;

double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

DisplaySearch::DisplaySearch(const QString &display)
    : m_session(display)
{
}

int DisplaySearch::run()
{
    if (!m_session.connected() || !waitForWindow()) {
        std::fprintf(stderr, "no Orvella window appeared on the display\n");
        return 1;
    }
    if (!waitUntilStill(m_list, 2000, 120'000)) {
        std::fprintf(stderr, "the list never stood still\n");
        return 1;
    }
    m_session.click(m_field.center());
    QList<Timing> timings;
    for (const QChar key : searchKeys) {
        const Timing timing = type(key);
        std::printf("key %-9s  letter %7.1f ms   list %7.1f ms   settled %7.1f ms\n", qPrintable(keyName(key)),
                    timing.letter, timing.listFirst, timing.listSettled);
        timings.append(timing);
    }
    report(timings);
    return 0;
}

bool DisplaySearch::waitForWindow()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120'000) {
        if (const auto window = m_session.findWindow(QStringLiteral("orvella"))) {
            m_window = *window;
            // The search field's text sits at the top right of the detail column, under the
            // toolbar; the downloads panel, from its header with the count to its footer, fills
            // the column's lower part. The scroll bar's strip at the panel's right edge is left
            // out: it fades on a timer of its own.
            m_field = QRect(m_window.right() - 185, m_window.top() + 106, 150, 24);
            m_list = QRect(m_window.left() + 252, m_window.top() + 318, m_window.width() - 252 - 48,
                           m_window.height() - 318 - 70);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

bool DisplaySearch::waitUntilStill(const QRect &area, int quiet, int limit) const
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer still;
    still.start();
    uint64_t last = m_session.look(area);
    while (clock.elapsed() < limit) {
        QThread::msleep(20);
        const uint64_t now = m_session.look(area);
        if (now != last)
            still.restart();
        last = now;
        if (still.elapsed() >= quiet)
            return true;
    }
    return false;
}

DisplaySearch::Timing DisplaySearch::type(QChar key) const
{
    QSet<uint64_t> fieldBefore;
    QSet<uint64_t> listBefore;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < lookBeforeKey) {
        fieldBefore.insert(m_session.look(m_field));
        listBefore.insert(m_session.look(m_list));
        QThread::msleep(5);
    }

    Timing timing;
    uint64_t shownList = m_session.look(m_list);
    clock.restart();
    m_session.key(key == u'\b' ? backspaceKeysym : uint32_t(key.unicode()));
    double listChanged = -1;
    while (clock.elapsed() < keyLimit) {
        const uint64_t field = m_session.look(m_field);
        const uint64_t list = m_session.look(m_list);
        const double now = milliseconds(clock);
        if (timing.letter < 0 && !fieldBefore.contains(field))
            timing.letter = now;
        if (timing.listFirst < 0 && !listBefore.contains(list))
            timing.listFirst = now;
        if (list != shownList) {
            shownList = list;
            listChanged = now;
        }
        const double quietSince = std::max(listChanged, timing.letter);
        if (timing.letter >= 0 && now - quietSince >= settledAfter)
            break;
        QThread::usleep(500);
    }
    timing.listSettled = listChanged;
    return timing;
}

void DisplaySearch::report(const QList<Timing> &timings)
{
    QList<double> letters;
    QList<double> lists;
    for (const Timing &timing : timings) {
        if (timing.letter >= 0)
            letters.append(timing.letter);
        if (timing.listSettled >= 0)
            lists.append(timing.listSettled);
    }
    std::printf("median of %lld keys: letter %.1f ms; of the %lld keys that changed the list: list drawn %.1f ms "
                "(slowest %.1f ms)\n",
                qlonglong(timings.size()), median(letters), qlonglong(lists.size()), median(lists),
                lists.isEmpty() ? -1.0 : *std::max_element(lists.cbegin(), lists.cend()));
}
