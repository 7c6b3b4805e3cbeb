#include "engine/SnapshotRows.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <random>

namespace {

/// A row that names loaded text `place`, or an unset row for -1.
SnapshotRow row(qsizetype place)
{
    return SnapshotRow{nullptr, place};
}

QList<SnapshotRow> listed(const SnapshotRows &rows)
{
    return QList<SnapshotRow>(rows.begin(), rows.end());
}

void expectSame(const SnapshotRows &rows, const QList<SnapshotRow> &model)
{
    ASSERT_EQ(rows.size(), model.size());
    ASSERT_EQ(listed(rows), model);
    for (qsizetype at = 0; at < model.size(); ++at)
        ASSERT_EQ(rows.at(at), model.at(at)) << "row " << at;
}

} // namespace

// Many insertions at the top split the first chunk again and again, removals empty chunks, and edits
// land anywhere: after every step the rows read as a plain list treated the same way does.
TEST(SnapshotRowsTest, StaysRowForRowWithAPlainList)
{
    SnapshotRows rows;
    QList<SnapshotRow> model;
    std::mt19937 random(7);
    qsizetype next = 0;
    for (int step = 0; step < 6000; ++step) {
        const int operation = int(random() % 10);
        const qsizetype at = model.isEmpty() ? 0 : qsizetype(random() % quint32(model.size()));
        if (operation < 4 || model.isEmpty()) {
            // Mostly at the top, as new downloads go.
            const qsizetype where = operation < 3 ? 0 : at;
            const SnapshotRow value = row(step % 5 == 0 ? -1 : next++);
            rows.insert(where, value);
            model.insert(where, value);
        } else if (operation < 6) {
            rows.removeAt(at);
            model.removeAt(at);
        } else if (operation < 8) {
            rows.unset(at);
            model[at] = row(-1);
        } else {
            rows.set(at, row(next));
            model[at] = row(next++);
        }
        if (step % 97 == 0)
            expectSame(rows, model);
    }
    expectSame(rows, model);
}

// The writer's copy is taken before a change: it keeps the rows it was given, and the two compare
// equal again once they hold the same rows.
TEST(SnapshotRowsTest, ACopyKeepsItsRowsWhenTheOriginalChanges)
{
    SnapshotRows rows;
    for (qsizetype place = 0; place < 1000; ++place)
        rows.append(row(place));
    const SnapshotRows handed = rows;
    const QList<SnapshotRow> before = listed(handed);
    EXPECT_EQ(rows, handed);

    rows.unset(700);
    rows.insert(0, row(-1));
    rows.removeAt(500);
    EXPECT_EQ(listed(handed), before);
    EXPECT_FALSE(rows == handed);

    rows.removeAt(0);
    rows.insert(499, row(499));
    rows.set(700, row(700));
    EXPECT_EQ(rows, handed);
}

// Filling gives each unset row, and only those, the value built for its current place.
TEST(SnapshotRowsTest, FillsExactlyTheUnsetRows)
{
    SnapshotRows rows;
    for (qsizetype place = 0; place < 900; ++place)
        rows.append(row(place % 7 == 0 ? -1 : place));
    rows.insert(0, row(-1));
    rows.unset(450);

    QList<qsizetype> visited;
    rows.fillUnset([&](qsizetype at) {
        visited.append(at);
        return row(10'000 + at);
    });

    QList<qsizetype> unset{0, 450};
    for (qsizetype place = 0; place < 900; place += 7)
        unset.append(place + 1);
    std::sort(unset.begin(), unset.end());
    unset.erase(std::unique(unset.begin(), unset.end()), unset.end());
    EXPECT_EQ(visited, unset);
    for (const qsizetype at : std::as_const(unset))
        EXPECT_EQ(rows.at(at), row(10'000 + at));
    for (const SnapshotRow &each : rows)
        EXPECT_TRUE(each.isSet());

    visited.clear();
    rows.fillUnset([&](qsizetype at) {
        visited.append(at);
        return row(at);
    });
    EXPECT_TRUE(visited.isEmpty());
}
