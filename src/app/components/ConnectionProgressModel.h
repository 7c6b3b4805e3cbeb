#pragma once

#include "StatusCellModel.h"

#include "records/ConnectionProgress.h"

#include <QColor>
#include <QQmlEngine>

#include <optional>

/// The cells of the connection grid: one per connection of an HTTP download, in list order.
/// QML sets `connections` (a QList<ConnectionProgress> in a QVariant) and `status`
/// (DownloadStatus::Value as an int).
class ConnectionProgressModel : public StatusCellModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant connections READ connectionsValue WRITE setConnectionsValue NOTIFY connectionsChanged)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    /// Some connection's total is unknown, so some cell shows the note instead of a bar.
    Q_PROPERTY(bool showsNote READ showsNote NOTIFY connectionsChanged)

public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        ValueTextRole,
        /// False while the total is unknown: the note stands in for the bar.
        ShowsBarRole,
        FractionRole,
        TintRole,
        AccessibleNameRole,
        AccessibleValueRole,
        HelpTextRole,
    };

    /// What one cell shows.
    struct Cell
    {
        QString label;
        QString valueText;
        std::optional<double> fraction;
        QColor tint;
        QString accessibleName;
        QString accessibleValue;
        QString helpText;
    };

    explicit ConnectionProgressModel(QObject *parent = nullptr);

    [[nodiscard]] static Cell cell(const ConnectionProgress &connection, DownloadStatus status);
    /// One column per connection, at most 4; 1 for none.
    [[nodiscard]] static int columnsFor(qsizetype connectionCount);

    [[nodiscard]] QList<ConnectionProgress> connections() const { return m_connections; }
    void setConnections(const QList<ConnectionProgress> &connections);

    [[nodiscard]] QVariant connectionsValue() const { return QVariant::fromValue(m_connections); }
    void setConnectionsValue(const QVariant &connections);
    [[nodiscard]] int columns() const { return columnsFor(m_connections.size()); }

    [[nodiscard]] bool showsNote() const;

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void connectionsChanged();
    void columnsChanged();

protected:
    void rebuild() override;

private:
    QList<ConnectionProgress> m_connections;
};
