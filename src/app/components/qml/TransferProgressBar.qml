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

// Track, fill and markers are drawn by one item: a bar is one node of the scene, not nine.
// The painter moves its fill linearly over 0.18 s itself, on a clock shared by all bars.
ProgressBarPainter {
    required fraction
    required color
    required animated
    required divisions
    reduceMotion: Motion.reduced

    implicitHeight: 6
    Accessible.ignored: true
    markerColor: AppPalette.surface
}
