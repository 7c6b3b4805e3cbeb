#pragma once

#include <QString>
#include <QStringList>

/// What the command line asks of `orvella`: its usage text, its version, or the window, with
/// the links to open in the new-download sheet.
struct CommandLine
{
    enum class Action {
        /// Open the window (and hand the links to the sheet).
        run,
        help,
        version,
        /// An option the program does not know: `error` says which.
        invalid,
    };

    Action action = Action::run;
    QStringList links;
    QString error;

    /// Reads the arguments after the program's name. Qt's own options must be gone already,
    /// except for `--help` and `--version`, which are answered before Qt starts.
    [[nodiscard]] static CommandLine parse(const QStringList &arguments);
    /// The usage text `--help` prints.
    [[nodiscard]] static QString usage();
};
