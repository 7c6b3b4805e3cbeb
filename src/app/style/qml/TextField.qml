pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A one-line text field: a rounded card with a hairline, the accent around it while focused.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)
    padding: 6
    leftPadding: Theme.fieldPadding
    rightPadding: Theme.fieldPadding
    font.family: Theme.fontFamily
    font.pixelSize: Theme.calloutSize
    color: AppPalette.primary
    selectionColor: AppPalette.accent
    selectedTextColor: "white"
    placeholderTextColor: AppPalette.tertiary
    verticalAlignment: TextInput.AlignVCenter

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
        elide: Text.ElideRight
        renderType: control.renderType
    }
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Theme.fieldHeight
        radius: Theme.fieldRadius
        color: AppPalette.surface
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.6)
                                          : AppPalette.line
    }
}
