#pragma once

#include "engine/DownloadManager.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

/// The engine's one-shot text for the dashboard's alert; dismissing the alert clears it.
class EngineAlert : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY messageChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit EngineAlert(QObject *parent = nullptr);

    [[nodiscard]] DownloadManager *manager() const { return m_manager; }
    void setManager(DownloadManager *manager);
    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString message() const;

    /// Every way of closing the alert ends here: the engine's text is cleared.
    Q_INVOKABLE void dismiss();

signals:
    void managerChanged();
    void messageChanged();

private:
    QPointer<DownloadManager> m_manager;
};
