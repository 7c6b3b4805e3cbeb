pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

// A pop-up picker of the sheets. The application's style draws it and its list of choices.
ComboBox {
    implicitHeight: Theme.controlHeight
}
