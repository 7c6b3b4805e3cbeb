pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls

// One folder of the folder dialog's list: it knows the folder it opens.
ItemDelegate {
    required property url fileUrl
}
