#include "AppIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

} // namespace

// Writes the application's icon into the icon-theme folder given as the argument:
// scalable/apps/NAME.svg and SIZExSIZE/apps/NAME.png at every theme size.
int main(int argc, char **argv)
{
    // Draws into images, never onto a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: orvella-icon THEME_FOLDER ICON_NAME\n", stderr);
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    bool written = write(theme.filePath(QStringLiteral("scalable/apps/%1.svg").arg(name)), AppIcon::svg());
    for (const int size : AppIcon::themeSizes) {
        const QString path = theme.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(name));
        written = written && QDir().mkpath(QFileInfo(path).path()) && AppIcon::image(size).save(path, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "orvella-icon: could not write the icon into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
