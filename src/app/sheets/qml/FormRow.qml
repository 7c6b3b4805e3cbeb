pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// A labelled row of the settings form: the label on the left, its value and controls on the right.
RowLayout {
    id: row

    property string label
    property string value
    default property alias controls: trailing.data

    Layout.fillWidth: true
    spacing: Theme.controlSpacing

    Label {
        text: row.label
    }
    Item { Layout.fillWidth: true }
    Label {
        objectName: row.objectName + "Value"
        visible: row.value !== ""
        text: row.value
        color: AppPalette.secondary
    }
    RowLayout {
        id: trailing
        visible: children.length > 0
        spacing: Theme.controlSpacing
    }
}
