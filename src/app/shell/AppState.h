#pragma once

#include "engine/DownloadManager.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

#include <future>
#include <memory>

/// The engine, or the reason it could not be opened. Built once, on the main thread,
/// before any window shows; nothing in it changes afterwards.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds its one state at start-up.")
    Q_PROPERTY(DownloadManager *manager READ manager CONSTANT)
    Q_PROPERTY(QString startupError READ startupError CONSTANT)

public:
    /// Opens the engine on the data folder that the process environment names.
    explicit AppState(QObject *parent = nullptr);
    /// Opens the engine on the data folder that `environment` names.
    explicit AppState(const QProcessEnvironment &environment, QObject *parent = nullptr);
    /// Opens the engine on `root` with the library `loading` delivers, which may be read on
    /// another thread meanwhile; its errors are the engine's.
    AppState(const QUrl &root, std::future<DownloadManager::Library> loading, QObject *parent = nullptr);
    ~AppState() override;

    /// The library of `root`, read and decoded by `policy`: on a thread of its own by default.
    [[nodiscard]] static std::future<DownloadManager::Library> loadLibrary(const QUrl &root,
                                                                           std::launch policy = std::launch::async);
    /// DOWNLOAD_MANAGER_DATA_DIR taken as given, else the engine's default folder.
    [[nodiscard]] static QUrl dataFolder(const QProcessEnvironment &environment);

    /// None when the engine could not be opened.
    [[nodiscard]] DownloadManager *manager() const { return m_manager.get(); }
    /// The engine's error when it could not be opened; empty otherwise.
    [[nodiscard]] QString startupError() const { return m_startupError; }

private:
    std::unique_ptr<DownloadManager> m_manager;
    QString m_startupError;
};
