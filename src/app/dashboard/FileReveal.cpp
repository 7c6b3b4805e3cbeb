/*
 * Reveals a file by asking a file manager over the session bus to select it, and falls back to
 * opening the file's parent folder through DesktopOpener when the call fails, times out or gets no
 * proper reply.
 */
#include "FileReveal.h"

#include "DesktopOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace FileReveal {

namespace {

bool showItemsOverDBus(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Short: the click waits for the answer, and a missing service answers at once.
    return bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

void show(const QString &path, DownloadManager *manager)
{
    if (!showItemsOverDBus(path))
        DesktopOpener::open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()), manager);
}

} // namespace FileReveal
