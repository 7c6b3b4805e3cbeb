#pragma once

#include "engine/DownloadManager.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

/// What the settings window shows besides the engine's settings: the state of the video
/// helpers, read again each time the window shows and on "Check tools again", and the
/// version of the application. Declared in a window, it reads the helpers again whenever
/// that window shows.
class PreferencesModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QStringList missing READ missing NOTIFY missingChanged)
    Q_PROPERTY(QString toolsStatus READ toolsStatus NOTIFY missingChanged)
    Q_PROPERTY(QString toolsCaption READ toolsCaption NOTIFY missingChanged)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    /// Reads the helpers and the application folder's description once.
    explicit PreferencesModel(QObject *parent = nullptr);

    [[nodiscard]] QStringList missing() const { return m_missing; }
    [[nodiscard]] QString toolsStatus() const { return toolsStatus(m_missing); }
    [[nodiscard]] QString toolsCaption() const { return toolsCaption(m_missing); }
    [[nodiscard]] QString version() const { return m_version; }

    /// "Ready" when no helper is missing, else "Setup needed".
    [[nodiscard]] static QString toolsStatus(const QStringList &missing);
    /// How to use video links, or how to get the missing helpers back.
    [[nodiscard]] static QString toolsCaption(const QStringList &missing);

    /// Looks for the video helpers again.
    Q_INVOKABLE void refreshTools();
    /// Opens the folder of open-source notices inside the application folder; `manager`'s
    /// alert tells when it cannot.
    Q_INVOKABLE void openLicenses(DownloadManager *manager) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void missingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_missing;
    QString m_version;
};
