import QtQuick
import QtQuick.Controls
import Orvella.Components

// A pop-up picker whose arrow comes from the icon table.
ComboBox {
    id: picker

    implicitHeight: 28

    indicator: Icon {
        x: picker.width - width - 9
        y: (picker.height - height) / 2
        width: 10
        height: 10
        name: "chevron.down"
        color: AppPalette.secondary
    }
    contentItem: Text {
        leftPadding: 10
        rightPadding: 24
        text: picker.displayText
        font: picker.font
        color: AppPalette.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 7
        color: AppPalette.surface
        border.color: AppPalette.line
    }
}
