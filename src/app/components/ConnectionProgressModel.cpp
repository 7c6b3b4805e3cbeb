/*
 * Turns each ConnectionProgress into one grid cell of display text, tint and accessibility
 * strings, then hands the rows to StatusCellModel through setRows. Setting connections rebuilds
 * the rows and emits connectionsChanged, plus columnsChanged when the clamped column count moves;
 * rebuild also reads the inherited status() for each cell's tint and stage word.
 */
#include "ConnectionProgressModel.h"

#include "Display.h"
#include "ProgressColors.h"
#include "ProgressText.h"

#include <algorithm>

ConnectionProgressModel::ConnectionProgressModel(QObject *parent)
    : StatusCellModel(parent)
{
}

// Connections are numbered from 1 for people: id 0 becomes label "C1" and name "Connection 1".
// Without a fraction the cell shows only the bytes received; with one it shows a whole percent and
// the stage.
ConnectionProgressModel::Cell ConnectionProgressModel::cell(const ConnectionProgress &connection, DownloadStatus status)
{
    const qint64 number = connection.id + 1;
    const QString received = Display::byteCount(connection.downloadedBytes);
    Cell cell;
    cell.label = QStringLiteral("C%1").arg(number);
    cell.fraction = connection.fraction();
    cell.tint = ProgressColors::forConnection(status, connection.id);
    cell.accessibleName = QStringLiteral("Connection %1").arg(number);
    if (!cell.fraction) {
        cell.valueText = received;
        cell.accessibleValue = received + QStringLiteral(" received, total unknown");
        cell.helpText = QStringLiteral("Connection %1: %2 received; total size unknown").arg(number).arg(received);
        return cell;
    }
    const qint64 percent = ProgressText::wholePercent(*cell.fraction);
    cell.valueText = QStringLiteral("%1%").arg(percent);
    // A full fraction reads "complete" whatever the download's status; otherwise the status title
    // is used in lower case.
    const QString stage = *cell.fraction == 1 ? QStringLiteral("complete") : status.title().toLower();
    cell.accessibleValue = QStringLiteral("%1 percent, %2").arg(percent).arg(stage);
    // Dereferences totalBytes, so this branch needs it set whenever fraction() has a value.
    cell.helpText =
        QStringLiteral("Connection %1: %2 of %3").arg(number).arg(received, Display::byteCount(*connection.totalBytes));
    return cell;
}

int ConnectionProgressModel::columnsFor(qsizetype connectionCount)
{
    // Clamps to 1..4: no connections give 1 column, 3 give 3, 7 give 4.
    return int(std::clamp<qsizetype>(connectionCount, 1, 4));
}

void ConnectionProgressModel::setConnections(const QList<ConnectionProgress> &connections)
{
    if (connections == m_connections)
        return;
    // Taken before the list changes so columnsChanged fires only when the clamped value moves;
    // going from 5 to 6 connections stays at 4 and stays silent.
    const int oldColumns = columns();
    m_connections = connections;
    rebuild();
    emit connectionsChanged();
    if (columns() != oldColumns)
        emit columnsChanged();
}

void ConnectionProgressModel::setConnectionsValue(const QVariant &connections)
{
    // A variant that does not hold the list converts to an empty one, which clears the grid.
    setConnections(connections.value<QList<ConnectionProgress>>());
}

bool ConnectionProgressModel::showsNote() const
{
    return std::any_of(m_connections.cbegin(), m_connections.cend(),
                       [](const ConnectionProgress &connection) { return !connection.fraction(); });
}

QHash<int, QByteArray> ConnectionProgressModel::roleNames() const
{
    return {
        {LabelRole, "label"},
        {ValueTextRole, "valueText"},
        {ShowsBarRole, "showsBar"},
        {FractionRole, "fraction"},
        {TintRole, "tint"},
        {AccessibleNameRole, "accessibleName"},
        {AccessibleValueRole, "accessibleValue"},
        {HelpTextRole, "helpText"},
    };
}

void ConnectionProgressModel::rebuild()
{
    QList<Row> rows;
    for (const ConnectionProgress &connection : std::as_const(m_connections)) {
        const Cell shown = cell(connection, status());
        // Rows follow the list order, each tagged with the connection id as text; an unknown
        // fraction becomes 0 with showsBar false, so the note stands in for the bar.
        rows.append({QString::number(connection.id),
                     {
                         {LabelRole, shown.label},
                         {ValueTextRole, shown.valueText},
                         {ShowsBarRole, shown.fraction.has_value()},
                         {FractionRole, shown.fraction.value_or(0)},
                         {TintRole, shown.tint},
                         {AccessibleNameRole, shown.accessibleName},
                         {AccessibleValueRole, shown.accessibleValue},
                         {HelpTextRole, shown.helpText},
                     }});
    }
    setRows(rows);
}
