pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

// Small secondary text that wraps to as many lines as it needs.
Label {
    font.pixelSize: Theme.subheadlineSize
    color: AppPalette.secondary
    wrapMode: Text.Wrap
}
