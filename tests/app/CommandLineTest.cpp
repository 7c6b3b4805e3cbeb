// What `orvella` makes of its arguments.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    QStringList arguments;
    CommandLine::Action action;
    QStringList links;
};

TEST(CommandLineTest, ArgumentsBecomeAnActionAndLinks)
{
    using Action = CommandLine::Action;
    const Case cases[] = {
        {{}, Action::run, {}},
        {{u"https://example.com/a.zip"_qs}, Action::run, {u"https://example.com/a.zip"_qs}},
        {{u" https://a/1 "_qs, u""_qs, u"https://a/2"_qs}, Action::run, {u"https://a/1"_qs, u"https://a/2"_qs}},
        {{u"--help"_qs}, Action::help, {}},
        {{u"-h"_qs, u"https://a/1"_qs}, Action::help, {}},
        {{u"https://a/1"_qs, u"--version"_qs}, Action::version, {}},
        {{u"-v"_qs}, Action::version, {}},
        // Qt's options are gone by the time the links are read; one left over is unknown, but
        // --help and --version are answered whatever else is there.
        {{u"-platform"_qs, u"offscreen"_qs}, Action::invalid, {}},
        {{u"--bogus"_qs, u"--help"_qs}, Action::help, {}},
        // After "--" everything is a link, even what looks like an option.
        {{u"--"_qs, u"-odd"_qs, u"--help"_qs}, Action::run, {u"-odd"_qs, u"--help"_qs}},
        {{u"-"_qs}, Action::run, {u"-"_qs}},
    };
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.arguments.join(u' ').toStdString());
        const CommandLine command = CommandLine::parse(expected.arguments);
        EXPECT_EQ(command.action, expected.action);
        EXPECT_EQ(command.links, expected.links);
        EXPECT_EQ(command.error.isEmpty(), expected.action != Action::invalid);
    }
    EXPECT_EQ(CommandLine::parse({u"--bogus"_qs}).error, u"unknown option '--bogus'"_qs);
}

} // namespace
