#include "Wordmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// The committed PDFs are the generator's output: remaking them from the artwork gives the
// same pictures, so a change to the artwork cannot ship without its exports.
TEST(WordmarkExports, matchTheArtworkTheyAreMadeFrom)
{
    // The fresh PDFs go where a checkout keeps them.
    QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    const QString exports = made.filePath(QStringLiteral("resources/brand/exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    QProcess generator;
    generator.start(QStringLiteral(ORVELLA_WORDMARK_GENERATOR), {exports});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    // Neither run is packaged: the application folders named here do not exist.
    const QString noBundle = made.filePath(QStringLiteral("Orvella.app"));
    const Wordmark::Folders committed{noBundle, QStringLiteral(ORVELLA_CHECKOUT_DIR)};
    const Wordmark::Folders fresh{noBundle, made.path()};
    for (const QString &name : {QStringLiteral("wordmark-light"), QStringLiteral("wordmark-dark")}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<QImage> expected = Wordmark::load(name, committed);
        const std::optional<QImage> actual = Wordmark::load(name, fresh);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(*actual, *expected);
    }
}
