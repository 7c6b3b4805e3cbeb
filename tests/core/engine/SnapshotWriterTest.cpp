/*
 * Tests SnapshotWriter, which writes snapshots of download state to "state.json" under the
 * repository folder. It runs each snapshot's attached work once that snapshot, or a newer one, is
 * on disk. The fixture builds one-item snapshots told apart by their message, plus work that
 * records the file's contents under a mutex. waitUntilWritten is called before reading what the
 * work recorded.
 */
#include "engine/SnapshotWriter.h"

#include "EngineHarness.h"
#include "SampleItems.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

class SnapshotWriterTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_data.isValid()); }

    [[nodiscard]] QString statePath() const { return m_data.filePath(u"state.json"_s); }

    /// A snapshot of one item whose message is `message`, with `work` to run once it is on disk.
    [[nodiscard]] static SnapshotWriter::Snapshot snapshot(const QString &message,
                                                           QList<std::function<void()>> work = {})
    {
        DownloadItem item = SampleItems::bareHttpItem();
        item.message = message;
        SnapshotWriter::Items items;
        items.append({std::make_shared<const DownloadItem>(item)});
        // Every field but the message and the work is fixed, so written files differ only in the
        // message.
        return {SampleItems::settings(), items, SnapshotWriter::Clock::now(), false, std::nullopt, true,
                std::move(work)};
    }

    /// Work that notes what "state.json" holds when it runs.
    [[nodiscard]] std::function<void()> noteTheFile()
    {
        // Reads the file at the moment the work runs, showing what the writer had put on disk
        // before releasing the work.
        return [this] {
            std::lock_guard lock(m_mutex);
            m_seen.append(EngineHarness::fileContents(statePath()));
        };
    }

    [[nodiscard]] QList<QByteArray> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    QTemporaryDir m_data;
    std::mutex m_mutex;
    QList<QByteArray> m_seen;
};

TEST_F(SnapshotWriterTest, WorkThatWaitsForASnapshotRunsOnceItIsOnDiskAndAFailedWriteCarriesItToTheNext)
{
    const DownloadRepository repository(QUrl::fromLocalFile(m_data.path() + u'/'));
    std::atomic_int failures = 0;
    // The outcome callback counts failed writes. The counter is atomic because the test body reads
    // it while the callback updates it.
    SnapshotWriter writer(repository, [&failures](const SnapshotWriter::Outcome &outcome) {
        if (outcome.failure)
            ++failures;
    });

    writer.submit(snapshot(u"first"_s, {noteTheFile()}));
    writer.waitUntilWritten();
    ASSERT_EQ(seen().size(), 1);
    EXPECT_TRUE(seen().first().contains("first"));

    // A folder in the snapshot's place makes the write fail: the work waits.
    ASSERT_TRUE(QFile::remove(statePath()) && QDir().mkdir(statePath()));
    writer.submit(snapshot(u"second"_s, {noteTheFile()}));
    writer.waitUntilWritten();
    EXPECT_EQ(failures, 1);
    // The second snapshot's work was held back, so only the first note exists.
    EXPECT_EQ(seen().size(), 1);

    ASSERT_TRUE(QDir(statePath()).removeRecursively());
    writer.submit(snapshot(u"third"_s));
    writer.waitUntilWritten();
    // The third write succeeds and runs the work carried over from the second snapshot, which
    // records "third" although the third snapshot brought no work of its own.
    ASSERT_EQ(seen().size(), 2);
    EXPECT_TRUE(seen().last().contains("third"));
}

TEST_F(SnapshotWriterTest, AReplacedSnapshotHandsItsWorkToTheOneThatReplacesIt)
{
    const DownloadRepository repository(QUrl::fromLocalFile(m_data.path() + u'/'));
    SnapshotWriter writer(repository, [](const SnapshotWriter::Outcome &) {});
    // Fifty quick submits may replace snapshots not yet written, yet every piece of work must
    // still run.
    for (int index = 0; index < 50; ++index)
        writer.submit(snapshot(u"change %1"_s.arg(index), {noteTheFile()}));
    writer.waitUntilWritten();

    const QList<QByteArray> notes = seen();
    ASSERT_EQ(notes.size(), 50);
    // Whichever write a piece of work followed, the file held that snapshot or a newer one.
    for (qsizetype index = 0; index < notes.size(); ++index) {
        const qsizetype at = notes.at(index).indexOf("change ");
        ASSERT_GE(at, 0);
        // Reads the number after "change " up to the closing quote. Work i must have seen snapshot
        // i or a newer one, since work runs only after its own snapshot or its replacement is
        // written.
        EXPECT_GE(notes.at(index).mid(at + 7).split('"').first().toInt(), index) << "work " << index;
    }
}

} // namespace
