pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Shared fonts. Figures that change while they are read (speeds, time left, percentages,
// counts) use Inter's tabular figures, so they keep their width: Qt 6.4 cannot switch on a
// font feature, so the build makes a copy of Inter whose default figures are the tabular ones.
// Shared sizes, in pixels, named by what they are for.
QtObject {
    readonly property string fontFamily: "Inter"
    readonly property string figuresFamily: "Inter Tabular"
    readonly property string monospacedFamily: "DejaVu Sans Mono"

    // Text, from the smallest print up.
    /// Small capitals over a value.
    readonly property int miniSize: 8
    /// Badges, stages, metric titles and the figures of connections and streams.
    readonly property int captionSize: 9
    /// Secondary lines: a row's source and size, details, notes and the footer.
    readonly property int footnoteSize: 10
    /// Help texts, counts and small buttons.
    readonly property int subheadlineSize: 11
    /// Controls and the lines under titles.
    readonly property int calloutSize: 12
    /// Running text, menus and names.
    readonly property int bodySize: 13
    readonly property int dialogTitleSize: 14
    /// A heading inside a sheet's result card.
    readonly property int cardTitleSize: 15
    readonly property int emptyTitleSize: 18
    readonly property int failureTitleSize: 20
    readonly property int sheetTitleSize: 24
    /// A metric card's figure, and the least it shrinks to when it does not fit.
    readonly property int metricSize: 25
    readonly property int metricMinimumSize: 17
    /// The dashboard's title.
    readonly property int largeTitleSize: 28
    readonly property int welcomeTitleSize: 29

    // Symbols.
    readonly property int iconSize: 16
    readonly property int smallIconSize: 12

    // Corner radii.
    /// The highlight behind a menu entry or a choice.
    readonly property int entryRadius: 6
    /// Push buttons, tool buttons, pickers and help texts.
    readonly property int controlRadius: 7
    /// Text fields and the boxes drawn like them.
    readonly property int fieldRadius: 8
    /// Menus and lists of choices.
    readonly property int menuRadius: 9
    /// Dialogs and sheets.
    readonly property int dialogRadius: 12

    // Heights.
    /// A menu entry or a choice.
    readonly property int entryHeight: 26
    /// A push button or a picker.
    readonly property int controlHeight: 28
    readonly property int fieldHeight: 30
    readonly property int toolButtonHeight: 30

    // Paddings and spacings.
    /// Around the entries of a menu or a list of choices.
    readonly property int menuPadding: 5
    /// Before and after the text of a menu entry or a choice.
    readonly property int entryPadding: 10
    /// Between a field's edge and its text or content.
    readonly property int fieldPadding: 10
    /// A dialog's content from its sides.
    readonly property int dialogPadding: 20
    /// The downloads panel's rows and header from its sides.
    readonly property int panelPadding: 20
    /// Between buttons and other controls side by side.
    readonly property int controlSpacing: 8
    /// Between a title and the line under it.
    readonly property int titleSpacing: 7
    /// Between a field's label and the field below it.
    readonly property int labelSpacing: 8
    /// Between a symbol and its label.
    readonly property int iconSpacing: 6
    /// Before the keyboard shortcut of a menu entry.
    readonly property int shortcutSpacing: 24
}
