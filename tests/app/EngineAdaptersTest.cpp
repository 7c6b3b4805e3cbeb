// The window's adapters over a real engine: the list model, the row actions and the state.
#include "AppState.h"
#include "DownloadListModel.h"
#include "EngineAlert.h"
#include "EngineHarness.h"
#include "LibraryFixture.h"
#include "LibrarySummary.h"
#include "RowActions.h"
#include "VisibleItemsModel.h"
#include "WaitUntil.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <gmock/gmock.h>

namespace {

TEST(DownloadListModelTest, FollowsTheEngineRowByRowAndNeverResets)
{
    EngineHarness harness;
    DownloadManager &engine = harness.open();
    // Six MiB served slowly gives the transfer time to send several progress notices.
    harness.server.serve(u"/slow.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(6 * 1024 * 1024)));
    // This item exists before the model is attached, so setManager must list it.
    const QUuid older = engine.add(harness.server.url(u"/older.bin"_qs).toString(), std::nullopt, std::nullopt, false);

    DownloadListModel model;
    model.setManager(&engine);
    ASSERT_EQ(model.rowCount(), 1);
    // The spies are attached after setManager, so the first fill of the model is not counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    const QUuid id = harness.add(u"/slow.bin"_qs, 2);
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last, so at(1) is the first new row.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0) << "a new download is inserted at the top";
    EXPECT_EQ(model.index(0).data(DownloadListModel::IdRole).toString(), id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(model.index(1).data(DownloadListModel::IdRole).toString(),
              older.toString(QUuid::WithoutBraces).toUpper());

    ASSERT_TRUE(harness.waitForStatus(id, DownloadStatus::completed));
    const QList<int> progressRoles{DownloadListModel::ItemRole, DownloadListModel::ConnectionsRole};
    int progressNotices = 0;
    // Each dataChanged notice carries its top-left index, its bottom-right index and its roles.
    for (const QList<QVariant> &notice : std::as_const(changed)) {
        const auto top = notice.at(0).value<QModelIndex>();
        const auto bottom = notice.at(1).value<QModelIndex>();
        EXPECT_EQ(top, bottom) << "one row per notice";
        EXPECT_EQ(top.row(), 0);
        const auto roles = notice.at(2).value<QList<int>>();
        EXPECT_FALSE(roles.isEmpty());
        // A progress notice is one whose roles are exactly ItemRole and ConnectionsRole, in that
        // order.
        progressNotices += roles == progressRoles ? 1 : 0;
    }
    EXPECT_GT(progressNotices, 0) << "byte progress touches the item and its connections only";
    // The model follows the engine only through inserted, changed and removed rows; a reset or
    // layout change would fail this.
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_TRUE(layout.isEmpty());
    EXPECT_EQ(model.index(0).data(DownloadListModel::StatusRole).toInt(), int(DownloadStatus::completed));

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    engine.remove(older);
    ASSERT_EQ(removed.size(), 1);
    // The older item sits below the new one, so it is removed from row 1.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

/// What a summary shows of the counts and the slots, to compare one kept up to date with
/// one that counted the library afresh.
QVariantList figures(const LibrarySummary &summary)
{
    // Any field that diverges between the kept summary and a fresh one makes the two lists differ.
    QVariantList shown = summary.counts();
    QStringList slotIds;
    for (const DownloadItem &item : summary.slotItemsValue().value<QList<DownloadItem>>())
        slotIds.append(item.id.toString());
    shown << summary.slotsValue() << summary.slotsCaption() << summary.completedValue() << summary.canPauseAll()
          << summary.hasCompleted() << summary.isActive() << slotIds;
    return shown;
}

QVariantList freshFigures(DownloadManager &engine)
{
    // A new summary counts the library from scratch when it gets the manager.
    LibrarySummary fresh;
    fresh.setManager(&engine);
    return figures(fresh);
}

TEST(LibrarySummaryTest, CountsKeptUpToDateMatchAFreshCountAfterEveryKindOfChange)
{
    EngineHarness harness;
    DownloadManager &engine = harness.open();
    harness.serveFile(u"/small.bin"_qs, TestServer::patternBody(64 * 1024));
    harness.server.serve(u"/slow.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(6 * 1024 * 1024)));
    LibrarySummary summary;
    summary.setManager(&engine);
    QSignalSpy counted(&summary, &LibrarySummary::itemsChanged);
    // Each step compares the incrementally updated summary with a fresh one, naming the step on
    // failure.
    const auto check = [&](const char *step) { EXPECT_EQ(figures(summary), freshFigures(engine)) << step; };

    const QUuid small = harness.add(u"/small.bin"_qs);
    ASSERT_TRUE(harness.waitForStatus(small, DownloadStatus::completed));
    check("a download that completed");
    const QUuid slow = harness.add(u"/slow.bin"_qs, 2);
    ASSERT_TRUE(harness.waitForStatus(slow, DownloadStatus::downloading));
    check("a download running");
    for (const char *path : {"/a.bin", "/b.bin", "/c.bin"})
        engine.add(u"http://127.0.0.1:9"_qs + QLatin1StringView(path), std::nullopt, std::nullopt, false);
    check("downloads added paused");
    // The three items added without starting are counted under the paused filter.
    EXPECT_EQ(summary.counts().at(DownloadFilter::paused).toInt(), 3);

    // The spy is cleared so that only the notices of the next bulk call are counted.
    counted.clear();
    engine.pauseAll();
    check("Pause All");
    EXPECT_EQ(counted.size(), 1) << "a bulk change is told once";
    engine.resumeAll();
    check("Resume All");
    engine.pauseAll();
    // The transfers must have stopped before the counts are compared again.
    ASSERT_TRUE(harness.waitForStoppedTransfers());
    check("the transfers ended");
    engine.remove(slow);
    check("a download removed");
    counted.clear();
    engine.clearCompleted();
    check("Clear Completed");
    EXPECT_EQ(counted.size(), 1);
    counted.clear();
    engine.pauseAll();
    // Nothing runs any more, so a second Pause All changes nothing and sends no notice.
    EXPECT_TRUE(counted.isEmpty()) << "nothing to pause changes no count";
}

QStringList listedNames(const VisibleItemsModel &visible)
{
    QStringList names;
    // Names are read through FilenameRole, row by row, in the order the proxy shows them.
    for (int row = 0; row < visible.rowCount(); ++row)
        names.append(visible.index(row, 0).data(DownloadListModel::FilenameRole).toString());
    return names;
}

/// Sets the search and waits until the rows show it.
[[nodiscard]] bool searchFor(VisibleItemsModel &visible, const QString &search)
{
    visible.setSearch(search);
    // setSearch returns at once; searching() stays true until the worker's result has landed.
    return waitUntil([&] { return !visible.searching(); });
}

TEST(VisibleItemsModelTest, ASearchKeepsMatchingAsRowsComeAndGo)
{
    EngineHarness harness;
    DownloadManager &engine = harness.open();
    DownloadListModel library;
    library.setManager(&engine);
    VisibleItemsModel visible;
    visible.setSourceModel(&library);
    const auto add = [&](const QString &name, const QString &host = u"127.0.0.1"_qs) {
        return engine.add(u"http://"_qs + host + u":9/"_qs + name, std::nullopt, std::nullopt, false);
    };

    const QUuid first = add(u"Beta-one.zip"_qs);
    add(u"alpha.zip"_qs);
    // Matching ignores case, so BETA finds Beta-one.zip but not alpha.zip.
    ASSERT_TRUE(searchFor(visible, u"BETA"_qs));
    EXPECT_EQ(listedNames(visible), QStringList{u"Beta-one.zip"_qs});
    // New rows above the ones already searched, one found by its host alone.
    add(u"beta-two.zip"_qs);
    add(u"gamma.zip"_qs, u"beta.localhost"_qs);
    // New rows go on top, and the search already set applies to them without another setSearch
    // call.
    EXPECT_EQ(listedNames(visible), (QStringList{u"gamma.zip"_qs, u"beta-two.zip"_qs, u"Beta-one.zip"_qs}));
    engine.remove(first);
    add(u"delta.zip"_qs);
    // Removing Beta-one takes it from the rows shown, and delta.zip does not match.
    EXPECT_EQ(listedNames(visible), (QStringList{u"gamma.zip"_qs, u"beta-two.zip"_qs}));
    // Another item in the rows the search has seen, as after a removal and an addition.
    ASSERT_TRUE(searchFor(visible, u"ALPHA"_qs));
    EXPECT_EQ(listedNames(visible), QStringList{u"alpha.zip"_qs});
    ASSERT_TRUE(searchFor(visible, u"zip"_qs));
    // Four items remain: alpha, beta-two, gamma and delta.
    EXPECT_EQ(visible.count(), 4);
}

TEST(VisibleItemsModelTest, SearchesAndFiltersListTheRowsTheyFindInTheEnginesOrder)
{
    EngineHarness harness;
    DownloadManager &engine = harness.open();
    for (const char *link : {"http://127.0.0.1:9/a/Report-2024.pdf", "http://files.example.com:9/x/photo.JPG",
                             "http://127.0.0.1:9/report/notes.txt", "http://127.0.0.1:9/b/caf%C3%A9%20menu.pdf",
                             "http://127.0.0.1:9/c/two%20words.zip", "http://127.0.0.1:9/d/report-final.pdf"})
        engine.add(QString::fromUtf8(link), std::nullopt, std::nullopt, false);
    DownloadListModel library;
    library.setManager(&engine);
    VisibleItemsModel visible;
    visible.setSourceModel(&library);
    // Counts changed during the cases below must be reported through countChanged.
    QSignalSpy counted(&visible, &VisibleItemsModel::countChanged);
    ASSERT_EQ(visible.count(), 6);

    const struct
    {
        QString filter;
        QString search;
        QStringList names;
    } cases[] = {
        {u"all"_qs, u"REPORT"_qs, {u"report-final.pdf"_qs, u"Report-2024.pdf"_qs}},
        // A host is searched, a path is not.
        {u"all"_qs, u"example"_qs, {u"photo.JPG"_qs}},
        {u"all"_qs, u"/report/"_qs, {}},
        {u"all"_qs, u"jpg"_qs, {u"photo.JPG"_qs}},
        {u"all"_qs, u"cafe"_qs, {}},
        {u"all"_qs, u"CAFÉ"_qs, {u"café menu.pdf"_qs}},
        {u"all"_qs, u" "_qs, {u"two words.zip"_qs, u"café menu.pdf"_qs}},
        {u"all"_qs,
         u"127.0.0"_qs,
         {u"report-final.pdf"_qs, u"two words.zip"_qs, u"café menu.pdf"_qs, u"notes.txt"_qs, u"Report-2024.pdf"_qs}},
        {u"paused"_qs, u"pdf"_qs, {u"report-final.pdf"_qs, u"café menu.pdf"_qs, u"Report-2024.pdf"_qs}},
        {u"completed"_qs, u"pdf"_qs, {}},
        {u"paused"_qs,
         u""_qs,
         {u"report-final.pdf"_qs, u"two words.zip"_qs, u"café menu.pdf"_qs, u"notes.txt"_qs, u"photo.JPG"_qs,
          u"Report-2024.pdf"_qs}},
    };
    // The filter is set first; the search then waits for its result.
    for (const auto &entry : cases) {
        visible.setFilter(entry.filter);
        ASSERT_TRUE(searchFor(visible, entry.search));
        EXPECT_EQ(listedNames(visible), entry.names)
            << entry.filter.toStdString() << " / '" << entry.search.toStdString() << "'";
        EXPECT_EQ(visible.count(), entry.names.size());
        EXPECT_EQ(visible.search(), entry.search);
    }
    EXPECT_FALSE(counted.isEmpty());
}

TEST(VisibleItemsModelTest, OnlyTheLatestKeysRowsLandAndNeverRowsOfAnOlderLibrary)
{
    EngineHarness harness;
    DownloadManager &engine = harness.open();
    // Three hundred rows make the worker slow enough for keys to come faster than its results.
    for (int index = 0; index < 300; ++index)
        engine.add(u"http://127.0.0.1:9/f/file-%1.bin"_qs.arg(index), std::nullopt, std::nullopt, false);
    DownloadListModel library;
    library.setManager(&engine);
    VisibleItemsModel visible;
    visible.setSourceModel(&library);
    QList<QStringList> landed;
    // A result lands as a model reset, so each reset records the rows then shown.
    QObject::connect(&visible, &QAbstractItemModel::modelReset, &visible, [&] { landed.append(listedNames(visible)); });

    // Keys faster than the worker: the field holds the last one before any result is back.
    visible.setSearch(u"file-1"_qs);
    EXPECT_TRUE(visible.searching());
    // Until the worker answers, the rows of the previous search, here all 300, stay in place.
    EXPECT_EQ(visible.count(), 300) << "the rows wait for the worker";
    visible.setSearch(u"file-12"_qs);
    visible.setSearch(u"file-123"_qs);
    ASSERT_TRUE(waitUntil([&] { return !visible.searching(); }));
    EXPECT_EQ(listedNames(visible), QStringList{u"file-123.bin"_qs});
    // Only the last key's result was applied, as one reset listing file-123.bin.
    EXPECT_EQ(landed, QList<QStringList>{QStringList{u"file-123.bin"_qs}}) << "no earlier key's rows were shown";

    // The library changes while the worker searches: its result is worked out again.
    landed.clear();
    visible.setSearch(u"file-29"_qs);
    // The item added while the worker searches must appear in the result, so that result is worked
    // out again.
    engine.add(u"http://127.0.0.1:9/f/file-299-new.bin"_qs, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(waitUntil([&] { return !visible.searching(); }));
    // file-29 and file-290 to file-299 make eleven matches, plus the new item, newest first:
    // twelve.
    const QStringList expected{u"file-299-new.bin"_qs, u"file-299.bin"_qs, u"file-298.bin"_qs, u"file-297.bin"_qs,
                               u"file-296.bin"_qs,     u"file-295.bin"_qs, u"file-294.bin"_qs, u"file-293.bin"_qs,
                               u"file-292.bin"_qs,     u"file-291.bin"_qs, u"file-290.bin"_qs, u"file-29.bin"_qs};
    EXPECT_EQ(listedNames(visible), expected);
    ASSERT_FALSE(landed.isEmpty());
    for (const QStringList &names : std::as_const(landed))
        EXPECT_EQ(names, expected);

    // Emptying the field shows every row at once, and a search still under way never lands.
    visible.setSearch(u"file-3"_qs);
    // An empty search applies at once without the worker, showing all 301 rows.
    visible.setSearch(QString());
    EXPECT_FALSE(visible.searching());
    EXPECT_EQ(visible.count(), 301);
    // Waiting for the pool to idle and then processing events delivers any result still under way;
    // the count must stay 301.
    ASSERT_TRUE(waitUntil([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(visible.count(), 301);
}

TEST(RowActionsTest, CopyLinkAndRevealOfAMissingFile)
{
    EngineHarness harness;
    DownloadManager &engine = harness.open();
    const QUuid id = engine.add(u"http://127.0.0.1:9/a%20b/file.zip?x=1"_qs, std::nullopt, std::nullopt, false);
    const QString itemId = id.toString(QUuid::WithoutBraces).toUpper();
    RowActions actions;
    actions.setManager(&engine);
    EngineAlert alert;
    alert.setManager(&engine);

    actions.run(RowActions::Action::CopyLink, itemId);
    // The link is copied exactly as it was added, still percent-encoded and with its query.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"http://127.0.0.1:9/a%20b/file.zip?x=1"_qs);

    // This item was never saved, so Reveal raises the engine's alert instead of showing a file.
    actions.run(RowActions::Action::Reveal, itemId);
    EXPECT_TRUE(alert.shown()) << "an item without a saved file cannot be shown";
    EXPECT_EQ(alert.message(), RowActions::missingFileText());
    EXPECT_EQ(alert.message(), u"This file is no longer in its saved location. It may have been moved or deleted."_qs);
    alert.dismiss();
    // Dismissing the alert also clears the engine's message.
    EXPECT_FALSE(engine.alertMessage().has_value());

    actions.run(RowActions::Action::Resume, itemId);
    // Only a change away from paused is checked, since the status after Resume depends on the
    // transfer.
    EXPECT_NE(harness.status(id), DownloadStatus::paused);
    actions.run(RowActions::Action::Pause, itemId);
    EXPECT_EQ(harness.status(id), DownloadStatus::paused);
    actions.run(RowActions::Action::Remove, itemId);
    EXPECT_EQ(harness.item(id), nullptr);
}

TEST(AppStateTest, DataFolderComesFromTheEnvironmentAsGiven)
{
    QProcessEnvironment environment;
    // With no variable set, the engine's default folder is used.
    EXPECT_EQ(AppState::dataFolder(environment), DownloadManager::defaultRoot());
    environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_qs, u"~/not expanded"_qs);
    // The value is taken as given: the tilde is not expanded.
    EXPECT_EQ(AppState::dataFolder(environment), QUrl::fromLocalFile(u"~/not expanded"_qs));

    QTemporaryDir data;
    environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_qs, data.path());
    AppState state(environment);
    ASSERT_NE(state.manager(), nullptr);
    EXPECT_TRUE(state.startupError().isEmpty());
    // Shutting the engine down writes state.json into that folder.
    state.manager()->shutdown();
    EXPECT_TRUE(QFile::exists(data.filePath(u"state.json"_qs))) << "the engine saves into the named folder";
}

TEST(AppStateTest, ALibraryReadAheadOpensTheEngineOrFailsAsAPlainStartDoes)
{
    QTemporaryDir data;
    const QUrl root = QUrl::fromLocalFile(data.path());
    {
        AppState state(root, AppState::loadLibrary(root));
        ASSERT_NE(state.manager(), nullptr);
        EXPECT_TRUE(state.startupError().isEmpty());
    }
    // The snapshot written here makes a start fail; a library read ahead must fail with the same
    // error as a start from the environment.
    LibraryFixture::writeFutureSnapshot(data.path());
    QProcessEnvironment environment;
    environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_qs, data.path());
    const AppState plain(environment);
    const AppState ahead(root, AppState::loadLibrary(root));
    EXPECT_EQ(ahead.manager(), nullptr);
    EXPECT_FALSE(ahead.startupError().isEmpty());
    EXPECT_EQ(ahead.startupError(), plain.startupError());
}

} // namespace
