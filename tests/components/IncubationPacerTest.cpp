/*
 * Checks that an IncubationPacer item drives asynchronous QML incubation itself and gives the
 * engine back its previous controller when destroyed. The engine gets a plain controller that
 * nothing ever asks to incubate, so forty asynchronous Loaders can only reach Ready if the pacer
 * has taken over.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QTest>
#include <gmock/gmock.h>

#include <memory>

namespace {

TEST(IncubationPacerTest, BuildsWhatLoadsAsynchronouslyAndHandsTheEngineBack)
{
    QQmlEngine engine;
    // A controller that never builds anything itself: whatever completes was built by the pacer.
    QQmlIncubationController idle;
    engine.setIncubationController(&idle);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Orvella.Components\n"
                      "Item {\n"
                      "    readonly property int built: rows.count\n"
                      "    IncubationPacer {}\n"
                      "    Repeater { id: rows; model: 40; delegate: Loader { asynchronous: true;\n"
                      "        sourceComponent: Rectangle { width: 10; height: 10 } } }\n"
                      "    readonly property bool ready: {\n"
                      "        for (let i = 0; i < rows.count; ++i)\n"
                      "            if (rows.itemAt(i).status !== Loader.Ready) return false\n"
                      "        return rows.count > 0 }\n"
                      "}",
                      QUrl::fromLocalFile(QStringLiteral("Paced.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // Creating the tree has already put the pacer in place of the idle controller.
    EXPECT_NE(engine.incubationController(), &idle);
    // Waits up to thirty seconds for all forty Loaders; ready stays false while the repeater is
    // still empty.
    QTRY_VERIFY_WITH_TIMEOUT(root->property("ready").toBool(), 30'000);
    // Destroying the tree, pacer included, must restore the idle controller.
    root.reset();
    EXPECT_EQ(engine.incubationController(), &idle);
}

} // namespace
