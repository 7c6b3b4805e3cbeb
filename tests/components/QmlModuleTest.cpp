/*
 * Checks that the Orvella.Components module exposes its singletons and IconButton to QML. Each
 * case compiles an inline document in a fresh engine through create, which fails the test with the
 * component's status and errors when compilation fails, and then reads results back as properties
 * of the created object.
 */
#include "Palette.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gmock/gmock.h>

#include <memory>

namespace {

std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl::fromLocalFile(QStringLiteral("Test.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.status() << component.errorString().toStdString();
    return object;
}

TEST(QmlModuleTest, SingletonsAnswerInQml)
{
    QQmlEngine engine;
    const auto object = create(engine, R"(
        import QtQuick
        import Orvella.Components
        Item {
            property color accent: AppPalette.accent
            property string speed: Display.speed(1500.9)
            property string unknownLeft: Display.remaining(-1, 0, 10)
            property string leftKnown: Display.remaining(60, 0, 1)
            property string symbol: Display.symbol("Movie.MKV")
            property url icon: Icons.source("folder")
            property string font: Theme.fontFamily
        })");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("accent").value<QColor>(), Palette::accent());
    // A speed of 1500.9 bytes per second is shown as 2 KB/s.
    EXPECT_EQ(object->property("speed").toString(), QStringLiteral("2 KB/s"));
    // A negative first argument gives an empty string rather than a time.
    EXPECT_EQ(object->property("unknownLeft").toString(), QString());
    // 60 with the other arguments 0 and 1 reads as one minute and no seconds.
    EXPECT_EQ(object->property("leftKnown").toString(), QStringLiteral("1m 0s left"));
    // The symbol is chosen from the file name, and Movie.MKV maps to film.
    EXPECT_EQ(object->property("symbol").toString(), QStringLiteral("film"));
    EXPECT_EQ(object->property("icon").toUrl().scheme(), QStringLiteral("qrc"));
    EXPECT_EQ(object->property("font").toString(), QStringLiteral("Inter"));
}

TEST(QmlModuleTest, IconButtonShowsNoTextAndNamesItselfByTitle)
{
    QQmlEngine engine;
    const auto object = create(engine, R"(
        import QtQuick
        import Orvella.Components
        IconButton { title: "Show details"; symbol: "chevron.down" })");
    ASSERT_TRUE(object);
    auto *button = qobject_cast<QQuickItem *>(object.get());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->implicitWidth(), 26);
    EXPECT_EQ(button->implicitHeight(), 26);
    EXPECT_EQ(button->property("text").toString(), QString());
    // Every descendant item is checked, so no QQuickText may appear anywhere under the button.
    const QList<QQuickItem *> texts = button->findChildren<QQuickItem *>();
    for (QQuickItem *child : texts)
        EXPECT_STRNE(child->metaObject()->className(), "QQuickText");
}

} // namespace
