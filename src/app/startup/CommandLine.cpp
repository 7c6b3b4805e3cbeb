/*
 * Turns the arguments after the program name into one CommandLine in a single pass.
 */
#include "CommandLine.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine command;
    bool optionsEnd = false;
    for (const QString &argument : arguments) {
        // After --, every argument is taken as a link, even one that starts with a dash.
        if (!optionsEnd && argument == u"--") {
            optionsEnd = true;
        } else if (!optionsEnd && (argument == u"-h" || argument == u"--help")) {
            // Help and version return at once, even after an unknown option; for example, --bogus
            // -h gives help.
            return {Action::help, {}, {}};
        } else if (!optionsEnd && (argument == u"-v" || argument == u"--version")) {
            return {Action::version, {}, {}};
        } else if (!optionsEnd && argument.startsWith(u'-') && argument.size() > 1) {
            // An unknown option ends link collection and keeps the last such option in error.
            // Scanning continues, so a later -h or -v still wins. A lone - is taken as a link.
            command = {Action::invalid, {}, QStringLiteral("unknown option '%1'").arg(argument)};
        } else if (!argument.trimmed().isEmpty() && command.action == Action::run) {
            command.links.append(argument.trimmed());
        }
    }
    return command;
}

QString CommandLine::usage()
{
    return QStringLiteral("Usage: orvella [URL...]\n"
                          "Opens Orvella, the download manager. Each URL opens in the new-download sheet,\n"
                          "in the copy of Orvella that is already running when there is one.\n"
                          "\n"
                          "  -h, --help     print this text and exit\n"
                          "  -v, --version  print the version and exit\n");
}
