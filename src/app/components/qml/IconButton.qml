// A borderless button whose face is one system symbol, 26 by 26, centred.
//   required property string title   tooltip and accessibility name; never drawn
//   required property string symbol  the system-symbol name (see icon-table.txt)
//   property color color             the symbol's colour: the surroundings' foreground
//   property real symbolSize         the symbol's side in pixels
//   signal clicked()                 the action
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

AbstractButton {
    id: button

    required property string title
    required property string symbol
    property color color: AppPalette.primary
    property real symbolSize: 14

    implicitWidth: 26
    implicitHeight: 26
    padding: 0
    focusPolicy: Qt.TabFocus
    hoverEnabled: true

    contentItem: Icon {
        name: button.symbol
        color: button.color
        opacity: button.pressed ? 0.55 : (button.enabled ? 1 : 0.4)
        width: button.symbolSize
        height: button.symbolSize
        x: (button.width - width) / 2
        y: (button.height - height) / 2
    }
    background: null

    ToolTip.text: title
    ToolTip.visible: hovered && title.length > 0
    ToolTip.delay: 700

    Accessible.role: Accessible.Button
    Accessible.name: title

    FocusMark {
        control: button
    }
}
