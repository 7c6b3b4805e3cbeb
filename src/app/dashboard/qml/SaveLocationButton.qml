pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// Opens the download folder; its help text is the folder's full path.
AbstractButton {
    id: button

    required property string path
    required property string name

    objectName: "saveLocation"
    hoverEnabled: true
    padding: 0
    ToolTip.text: path
    ToolTip.visible: hovered
    ToolTip.delay: 700
    Accessible.name: "SAVE LOCATION " + name
    Accessible.description: path

    contentItem: RowLayout {
        spacing: 10

        Icon {
            name: "folder"
            color: AppPalette.accent
            implicitWidth: Theme.iconSize
            implicitHeight: Theme.iconSize
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Label {
                text: "SAVE LOCATION"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.miniSize
                font.weight: Font.DemiBold
                font.letterSpacing: 1.1
                color: AppPalette.secondary
            }
            Label {
                Layout.fillWidth: true
                text: button.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                color: AppPalette.primary
            }
        }
        Icon {
            name: "arrow.up.right"
            color: AppPalette.secondary
            implicitWidth: 10
            implicitHeight: 10
        }
    }
    background: null

    FocusMark {
        control: button
    }
}
