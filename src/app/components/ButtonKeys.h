#pragma once

#include <QObject>

/// Return and Enter press the push button that has the keyboard focus, as on the Linux desktops:
/// Qt Quick's buttons take only Space. A sheet's own Return (its primary action) then runs only
/// where no push button has the focus: in a text field, on a check box or on nothing.
/// Installed once on the application; it acts on key events alone.
class ButtonKeys : public QObject
{
    Q_OBJECT

public:
    explicit ButtonKeys(QObject *parent = nullptr);

    /// Installs one filter on the running application, once.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
