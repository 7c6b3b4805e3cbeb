pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvella.Components

// A hairline across its layout, optionally inset from the leading edge.
Rectangle {
    property real inset: 0
    /// 1 for a full divider; lighter ones are drawn at a share of it.
    property real strength: 1

    Layout.fillWidth: true
    Layout.leftMargin: inset
    implicitHeight: 1
    color: AppPalette.primary
    opacity: 0.12 * strength
}
