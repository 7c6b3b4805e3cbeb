#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

/// The tests' own application folder (Sheets.app, around the test program): its description
/// and its helpers, arranged per test and put back afterwards.
class ApplicationFixture
{
public:
    /// Starts from a folder without a description and with all four helpers.
    ApplicationFixture();
    /// Leaves the folder as the constructor made it.
    ~ApplicationFixture();

    /// Writes Contents/Info.json.
    static void writeInfo(const QJsonObject &info);
    /// Links the helpers named into Contents/Helpers and removes the others.
    static void provideHelpers(const QStringList &names);
    [[nodiscard]] static QString root();
};
