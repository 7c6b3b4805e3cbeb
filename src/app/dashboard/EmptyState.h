#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

/// What the downloads panel shows when no row is listed: a search that found nothing, an
/// empty filter, or an empty library (which alone offers to add a download).
class EmptyState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// A filter's raw value.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool offersAdd READ offersAdd NOTIFY changed)

public:
    enum class Case { search, filter, emptyLibrary };

    explicit EmptyState(QObject *parent = nullptr);

    [[nodiscard]] QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    [[nodiscard]] QString search() const { return m_search; }
    void setSearch(const QString &search);

    [[nodiscard]] Case currentCase() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool offersAdd() const { return currentCase() == Case::emptyLibrary; }

signals:
    void changed();

private:
    QString m_filter = QStringLiteral("all");
    QString m_search;
};
