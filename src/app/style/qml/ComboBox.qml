pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A pop-up picker: a bordered card showing the choice, and a card of choices below it with
// the current one marked.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    font.family: Theme.fontFamily
    font.pixelSize: Theme.calloutSize
    hoverEnabled: true

    delegate: T.ItemDelegate {
        id: choice

        required property int index

        width: ListView.view.width
        implicitHeight: Theme.entryHeight
        leftPadding: Theme.entryPadding
        rightPadding: Theme.entryPadding
        text: control.textAt(index)
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled

        contentItem: Text {
            text: choice.text
            font: choice.font
            color: choice.highlighted ? "white" : AppPalette.primary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: Theme.entryRadius
            color: choice.highlighted ? AppPalette.accent : "transparent"
        }
    }
    indicator: Icon {
        x: control.width - width - 9
        y: (control.height - height) / 2
        width: 10
        height: 10
        name: "chevron.down"
        color: AppPalette.secondary
    }
    contentItem: Text {
        leftPadding: Theme.fieldPadding
        rightPadding: 24
        text: control.displayText
        font: control.font
        color: AppPalette.primary
        opacity: control.enabled ? 1 : 0.45
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 120
        implicitHeight: Theme.controlHeight
        radius: Theme.controlRadius
        color: AppPalette.surface
        border.color: AppPalette.line
    }

    FocusMark {
        control: control
    }
    popup: T.Popup {
        y: control.height + 4
        width: Math.max(control.width, contentItem.implicitWidth + leftPadding + rightPadding)
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 6
        bottomMargin: 6
        padding: Theme.menuPadding

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
        }
        background: Rectangle {
            radius: Theme.menuRadius
            color: AppPalette.surface
            border.color: AppPalette.line
        }
    }
}
