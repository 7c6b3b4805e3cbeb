pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls

// A push button of the sheets, filled with the accent for the default action. The application's
// style draws it.
Button {
    property bool prominent: false

    highlighted: prominent
    Accessible.name: text
}
