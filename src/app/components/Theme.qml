pragma Singleton
import QtQuick

// Shared fonts. Qt 6.4 cannot switch on a font's tabular figures, so figures that must not
// jitter as they change (percentages, monospaced labels) use a monospaced face instead.
QtObject {
    readonly property string fontFamily: "Inter"
    readonly property string monospacedFamily: "DejaVu Sans Mono"
}
