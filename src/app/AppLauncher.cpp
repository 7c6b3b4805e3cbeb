#include "AppLauncher.h"

#include "AppShell.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The sheets open with every window, whichever program loads it.
Q_IMPORT_QML_PLUGIN(Orvella_SheetsPlugin)

namespace AppLauncher {

void configure()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvella"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvella"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvella"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvella"));
    // The window draws its own controls; the basic style keeps them from the desktop's theme.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    if (QFontDatabase::families().contains(QStringLiteral("Inter"))) {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }
}

QQuickWindow *load(QQmlApplicationEngine &engine, AppShell &shell)
{
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    engine.load(QUrl(QStringLiteral("qrc:/Orvella/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

} // namespace AppLauncher
