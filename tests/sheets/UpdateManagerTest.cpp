/*
 * Tests the update feed parser and the update manager. They cover which feed addresses may be
 * used, how a release's version and page are read and compared, which info dictionaries turn
 * updates on, how the automatic-check choice is kept in QSettings, and what a check started by the
 * user reports. Feeds come from a local test server; configuredInfo and feed build the info
 * dictionary and the JSON answer that each test needs. A report is a signal carrying a title, a
 * message and a page, and the tests read it through QSignalSpy.
 */
#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "UpdateFeed.h"
#include "UpdateManager.h"

#include "TestServer.h"
#include "errors/DescribedError.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Installed version 1.0 unless a test gives another.
QJsonObject configuredInfo(const QUrl &feed, const QString &version = u"1.0"_s)
{
    return {{u"OVUpdatesEnabled"_s, true},
            {u"OVUpdateFeedURL"_s, feed.toString()},
            {u"CFBundleShortVersionString"_s, version}};
}

ServedFile feed(const QByteArray &json)
{
    ServedFile file;
    file.body = json;
    file.contentType = "application/json";
    return file;
}

TEST(UpdateFeedTest, OnlyHttpsOrTheLoopbackAddressMayServeTheFeed)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://orvella.app/feed.json", true},
        {"http://127.0.0.1:8080/feed.json", true},
        {"http://[::1]/feed.json", true},
        {"http://orvella.app/feed.json", false},
        {"http://10.0.0.1/feed.json", false},
        {"ftp://orvella.app/feed.json", false},
        {"", false},
    };
    for (const auto &[address, allowed] : cases)
        EXPECT_EQ(UpdateFeed::isAllowedAddress(QUrl(QString::fromUtf8(address))), allowed) << address;
}

TEST(UpdateFeedTest, ReadsTheReleaseAndComparesVersionsNumberByNumber)
{
    const UpdateFeed release = UpdateFeed::fromData(R"({"version": "1.10", "page": "https://orvella.app/1.10"})");
    EXPECT_EQ(release.page, QUrl(u"https://orvella.app/1.10"_s));
    // Versions compare number by number, so 1.10 is newer than 1.9 even though "1.10" sorts before
    // "1.9" as text; a non-numeric installed version such as "Development" counts as older.
    EXPECT_TRUE(release.isNewerThan(u"1.9"_s));
    EXPECT_TRUE(release.isNewerThan(u"Development"_s));
    EXPECT_FALSE(release.isNewerThan(u"1.10"_s));
    EXPECT_FALSE(release.isNewerThan(u"2.0"_s));
    // Invalid JSON, a missing version and a non-numeric version each throw DescribedError.
    for (const QByteArray &bad : {QByteArray("not json"), QByteArray(R"({"page": "https://orvella.app"})"),
                                  QByteArray(R"({"version": "soon", "page": "https://orvella.app"})")}) {
        EXPECT_THROW((void)UpdateFeed::fromData(bad), DescribedError) << bad.toStdString();
    }
    // Only an HTTPS page is offered; the release is still reported without one.
    for (const QByteArray &unsafe :
         {QByteArray(R"({"version": "1.2"})"), QByteArray(R"({"version": "1.2", "page": "file:///etc"})"),
          QByteArray(R"({"version": "1.2", "page": "http://orvella.app/1.2"})"),
          QByteArray(R"({"version": "1.2", "page": "javascript:void"})")}) {
        // The version is kept even when the page is dropped.
        const UpdateFeed feed = UpdateFeed::fromData(unsafe);
        EXPECT_EQ(feed.version, u"1.2"_s) << unsafe.toStdString();
        EXPECT_TRUE(feed.page.isEmpty()) << unsafe.toStdString();
    }
}

TEST(UpdateManagerTest, OnlyTheBooleanTrueConfiguresUpdates)
{
    // Only the JSON boolean true turns updates on; the string "true" and the number 1 do not.
    const std::pair<QJsonObject, bool> cases[] = {
        {{}, false},
        {{{u"OVUpdatesEnabled"_s, false}}, false},
        {{{u"OVUpdatesEnabled"_s, u"true"_s}}, false},
        {{{u"OVUpdatesEnabled"_s, 1}}, false},
        {{{u"OVUpdatesEnabled"_s, true}}, true},
    };
    for (const auto &[info, configured] : cases) {
        UpdateManager updates(info);
        EXPECT_EQ(updates.configured(), configured);
        // Pending events run before canCheck is read, so the value compared is the one set after
        // queued startup work.
        QTest::qWait(0);
        EXPECT_EQ(updates.canCheck(), configured);
        EXPECT_FALSE(updates.automaticallyChecks());
    }
}

TEST(UpdateManagerTest, WithoutConfigurationNothingChecksOrChanges)
{
    UpdateManager updates{QJsonObject()};
    QSignalSpy reported(&updates, &UpdateManager::reported);
    updates.checkNow();
    // Without configuration, checkNow and turning on automatic checks both do nothing within the
    // 50 ms wait.
    updates.setAutomaticallyChecks(true);
    QTest::qWait(50);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_FALSE(updates.automaticallyChecks());
}

TEST(UpdateManagerTest, TheAutomaticChecksSettingIsKeptAndFollowsTheUpdater)
{
    // Cleared so that the stored choice starts absent, and cleared again when the test ends.
    QSettings().clear();
    TestServer server;
    {
        UpdateManager updates(configuredInfo(server.url(u"/feed.json"_s)));
        QSignalSpy changed(&updates, &UpdateManager::automaticallyChecksChanged);
        updates.setAutomaticallyChecks(true);
        // The change is signalled asynchronously, within 5 seconds.
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_TRUE(updates.automaticallyChecks());
    }
    // The next start finds the setting and checks by itself.
    server.serve(u"/feed.json"_s, feed(R"({"version": "1.0", "page": "https://orvella.app/1.0"})"));
    // A manager created after the first is gone reads the stored choice and requests the feed by
    // itself, without checkNow.
    UpdateManager updates(configuredInfo(server.url(u"/feed.json"_s)));
    EXPECT_TRUE(updates.automaticallyChecks());
    EXPECT_TRUE(server.waitForRequests(u"/feed.json"_s, 1));
    QSettings().clear();
}

TEST(UpdateManagerTest, AUserCheckReportsANewerReleaseWithItsPage)
{
    TestServer server;
    server.serve(u"/feed.json"_s, feed(R"({"version": "1.2.0", "page": "https://orvella.app/releases/1.2.0"})"));
    UpdateManager updates(configuredInfo(server.url(u"/feed.json"_s), u"1.1"_s));
    // Startup events run before the spies exist, so only signals caused by checkNow are counted.
    QTest::qWait(0);
    QSignalSpy reported(&updates, &UpdateManager::reported);
    QSignalSpy canCheck(&updates, &UpdateManager::canCheckChanged);

    updates.checkNow();
    ASSERT_TRUE(reported.wait(30000));
    // The arguments are the title, the message naming both versions, and the release page.
    EXPECT_EQ(reported.at(0).at(0).toString(), u"A new version of Orvella is available"_s);
    EXPECT_EQ(reported.at(0).at(1).toString(), u"Orvella 1.2.0 is available. You have 1.1."_s);
    EXPECT_EQ(reported.at(0).at(2).toUrl(), QUrl(u"https://orvella.app/releases/1.2.0"_s));
    QTRY_VERIFY_WITH_TIMEOUT(updates.canCheck(), 5000);
    // canCheck turns off while the check runs and on again afterwards, which makes at least two
    // changes.
    EXPECT_GE(canCheck.count(), 2);
}

TEST(UpdateManagerTest, AUserCheckTellsWhenNothingIsNewerAndWhenTheFeedFails)
{
    struct Case
    {
        const char *name;
        ServedFile answer;
        QString feedPath;
        QString title;
    };
    // An equal version reports that everything is up to date; an HTTP 500 answer or a path where
    // nothing is served reports a failure; every case carries a message and no page.
    const Case cases[] = {
        {"same version", feed(R"({"version": "1.1", "page": "https://orvella.app/1.1"})"), u"/feed.json"_s,
         u"You’re up to date"_s},
        {"server error", ServedFile::page(500), u"/feed.json"_s, u"Could not check for updates"_s},
        {"no feed", feed({}), u"/missing.json"_s, u"Could not check for updates"_s},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestServer server;
        server.serve(u"/feed.json"_s, testCase.answer);
        UpdateManager updates(configuredInfo(server.url(testCase.feedPath), u"1.1"_s));
        QTest::qWait(0);
        QSignalSpy reported(&updates, &UpdateManager::reported);
        updates.checkNow();
        ASSERT_TRUE(reported.wait(30000));
        EXPECT_EQ(reported.at(0).at(0).toString(), testCase.title);
        EXPECT_FALSE(reported.at(0).at(1).toString().isEmpty());
        EXPECT_TRUE(reported.at(0).at(2).toUrl().isEmpty());
    }
}

TEST(UpdateManagerTest, APlainHttpFeedElsewhereIsNeverRequested)
{
    // A plain http address on a host other than loopback is refused before any request is made,
    // and the check reports the HTTPS rule instead.
    UpdateManager updates(configuredInfo(QUrl(u"http://orvella.invalid/feed.json"_s)));
    QTest::qWait(0);
    QSignalSpy reported(&updates, &UpdateManager::reported);
    updates.checkNow();
    ASSERT_TRUE(reported.wait(30000));
    EXPECT_EQ(reported.at(0).at(1).toString(), u"The update address must be an HTTPS link."_s);
}

} // namespace
