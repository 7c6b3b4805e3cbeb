#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

/// What the folder pickers need beyond QML: whether the desktop shows its own folder dialog,
/// and a new folder made in ours, where there is none.
class FolderChooser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool nativeDialog READ nativeDialog CONSTANT)

public:
    explicit FolderChooser(QObject *parent = nullptr);

    /// True when the platform theme (GTK, the desktop portal) brings a folder dialog of its own.
    [[nodiscard]] bool nativeDialog() const;

    /// Makes the folder `name` inside `parent`. Returns the sentence that tells why it could
    /// not, or an empty text once the folder exists.
    Q_INVOKABLE QString createFolder(const QUrl &parent, const QString &name) const;
    /// The folder's path as the dialog shows it.
    Q_INVOKABLE QString path(const QUrl &folder) const;
    /// The folder that holds `folder`; the root for the root.
    Q_INVOKABLE QUrl enclosingFolder(const QUrl &folder) const;
    /// The address of the folder `name` inside `parent`.
    Q_INVOKABLE QUrl childFolder(const QUrl &parent, const QString &name) const;
    /// `folder` itself while it exists, else the nearest enclosing folder that does.
    Q_INVOKABLE QUrl nearestExistingFolder(const QUrl &folder) const;
};
