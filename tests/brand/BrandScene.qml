// The sidebar's lockup, the welcome sheet's tile and the bare mark at a few sizes.
import QtQuick
import Orvella.Brand

Rectangle {
    width: 420
    height: 190
    color: system.window
    SystemPalette { id: system }

    BrandView { objectName: "brand"; x: 20; y: 27 }

    Rectangle {
        x: 290; y: 16; width: 106; height: 106; radius: 25
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(Qt.rgba(0.06, 0.55, 0.47, 1), 1.25) }
            GradientStop { position: 1; color: Qt.rgba(0.06, 0.55, 0.47, 1) }
        }
        OrvellaSymbol { objectName: "welcomeSymbol"; anchors.centerIn: parent; width: 58; height: 64; detailed: true }
    }

    Row {
        x: 20; y: 110; spacing: 16
        OrvellaSymbol { objectName: "plainSymbol"; width: 60; height: 60; color: Qt.rgba(0.06, 0.55, 0.47, 1) }
        OrvellaSymbol { width: 60; height: 60; detailed: true; color: Qt.rgba(0.06, 0.55, 0.47, 1) }
        OrvellaSymbol { width: 16; height: 16; color: system.windowText }
        OrvellaSymbol { width: 24; height: 24; detailed: true; color: system.windowText }
    }
}
