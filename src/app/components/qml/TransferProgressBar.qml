// The capsule progress bar that every progress view draws with. It fills the width it is
// given; the caller fixes its height. Hidden from accessibility: callers describe it.
//   required property real fraction   drawn clamped to 0..1 (no fill for NaN)
//   required property color color     the bar's colour
//   required property bool animated   fraction changes animate (0.18 s, linear)
//   required property int divisions   markers cut the bar into this many parts (2 or more)
//   property bool reduceMotion        the system's setting; callers leave it alone
pragma ComponentBehavior: Bound

import QtQuick
import Orvella.Components

Item {
    id: bar

    required property real fraction
    required property color color
    required property bool animated
    required property int divisions
    property bool reduceMotion: Motion.reduced

    implicitHeight: 6
    Accessible.ignored: true

    ProgressBarLayout {
        id: layout
        fraction: bar.fraction
        divisions: bar.divisions
        width: bar.width
        animated: bar.animated
        reduceMotion: bar.reduceMotion
    }

    function faded(opacity: real): color {
        return Qt.rgba(color.r, color.g, color.b, color.a * opacity)
    }

    property real drawnFraction: layout.clampedFraction
    Behavior on drawnFraction {
        enabled: layout.animates
        NumberAnimation { duration: 180; easing.type: Easing.Linear }
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: bar.faded(0.12)
    }

    Rectangle {
        objectName: "fill"
        height: parent.height
        width: bar.width * bar.drawnFraction
        radius: height / 2
        visible: width > 0
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: bar.faded(0.65) }
            GradientStop { position: 1; color: bar.color }
        }
    }

    Repeater {
        model: layout.markers
        Rectangle {
            required property real modelData
            objectName: "marker"
            x: modelData - width / 2
            width: 2
            height: bar.height
            color: AppPalette.surface
        }
    }
}
