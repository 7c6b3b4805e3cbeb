import QtQuick
import QtQuick.Controls
import Orvella.Components

// Small secondary text that wraps to as many lines as it needs.
Label {
    font.pixelSize: 11
    color: AppPalette.secondary
    wrapMode: Text.Wrap
}
