/*
 * A command-line tool that makes the wordmark artwork once and writes its light and dark PDFs into
 * the given folder. It exits with 2 on wrong usage, 1 when Inter is missing or a file cannot be
 * written, and 0 on success.
 */
#include "WordmarkArtwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

// Writes wordmark-light.pdf and wordmark-dark.pdf into the folder given as the argument.
int main(int argc, char **argv)
{
    // Needs fonts, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Built before argc is checked because QGuiApplication strips the arguments Qt recognises from
    // argc and argv.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: orvella-wordmarks OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    try {
        const WordmarkArtwork artwork = WordmarkArtwork::make();
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        // The && stops after a failed light file, so the dark file is not attempted.
        const bool written =
            artwork.writePdf(folder.filePath(QStringLiteral("wordmark-light.pdf")), WordmarkArtwork::light)
            && artwork.writePdf(folder.filePath(QStringLiteral("wordmark-dark.pdf")), WordmarkArtwork::dark);
        if (!written) {
            std::fputs("orvella-wordmarks: could not write the PDFs\n", stderr);
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvella-wordmarks: %s\n", error.what());
        return 1;
    }
    return 0;
}
