#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariant>

/// The common ground of the progress views' list models: each row is a set of role values
/// under an identity. A new set of rows updates in place the rows that keep their identity
/// (so their bars animate) and replaces the rows whose identity changed (new bars).
class ProgressCellModel : public QAbstractListModel
{
    Q_OBJECT
    /// The note that stands in for a bar while a size is unknown.
    Q_PROPERTY(QString sizeUnknownNote READ sizeUnknownNote CONSTANT)

public:
    struct Row
    {
        QString identity;
        QHash<int, QVariant> values;

        friend bool operator==(const Row &, const Row &) = default;
    };

    [[nodiscard]] static QString sizeUnknownNote();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

protected:
    explicit ProgressCellModel(QObject *parent = nullptr);

    void setRows(const QList<Row> &rows);
    /// Builds the rows again from the inputs; also run when the system palette changes.
    virtual void rebuild() = 0;

private:
    void replaceRow(int row, const Row &replacement);

    QList<Row> m_rows;
};
