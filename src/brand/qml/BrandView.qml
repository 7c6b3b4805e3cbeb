import QtQuick
import Orvella.Brand

// The lockup at the top of the sidebar: the mark's tile, the wordmark and the tagline.
Row {
    id: lockup

    spacing: 11

    Accessible.role: Accessible.StaticText
    Accessible.name: "Orvella, Download Manager"

    SystemPalette {
        id: system
    }

    Rectangle {
        id: tile

        anchors.verticalCenter: parent.verticalCenter
        width: 42
        height: 42
        radius: 11
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(39 / 255, 183 / 255, 162 / 255, 1) }
            GradientStop { position: 1; color: Qt.rgba(18 / 255, 133 / 255, 117 / 255, 1) }
        }
        Accessible.ignored: true

        OrvellaSymbol {
            anchors.centerIn: parent
            width: 27
            height: 28
            detailed: false
            color: "white"
        }
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Accessible.ignored: true

        WordmarkImage {
            id: artwork

            objectName: "wordmarkArtwork"
            width: 103
            height: 18
            visible: available
            // The appearance follows the palette: dark when the window is darker than its text.
            dark: system.window.hslLightness < system.windowText.hslLightness
        }

        Text {
            objectName: "wordmarkFallback"
            visible: !artwork.available
            textFormat: Text.StyledText
            text: "Orv<font color=\"#1fa38f\">ella</font>"
            color: system.windowText
            font.family: "Inter"
            font.pixelSize: 17
            font.bold: true
            Accessible.ignored: true
        }

        Text {
            text: "DOWNLOAD MANAGER"
            color: Qt.rgba(system.windowText.r, system.windowText.g, system.windowText.b, 0.5)
            font.family: "Inter"
            font.pixelSize: 7
            font.weight: Font.DemiBold
            font.letterSpacing: 0.8
            Accessible.ignored: true
        }
    }
}
