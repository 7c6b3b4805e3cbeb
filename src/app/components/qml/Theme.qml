pragma Singleton
import QtQuick

// Shared fonts. Figures that change while they are read (speeds, time left, percentages,
// counts) use Inter's tabular figures, so they keep their width: Qt 6.4 cannot switch on a
// font feature, so the build makes a copy of Inter whose default figures are the tabular ones.
QtObject {
    readonly property string fontFamily: "Inter"
    readonly property string figuresFamily: "Inter Tabular"
    readonly property string monospacedFamily: "DejaVu Sans Mono"
}
