/*
 * Subclasses build the full list of rows in rebuild and pass it to setRows. setRows compares the
 * new rows with the stored ones by position: rows in the shared prefix are updated or replaced one
 * at a time, and any tail is inserted or removed as one block. Every model rebuilds on each
 * palette change, because its row values can hold colours.
 */
#include "ProgressCellModel.h"

#include "Palette.h"
#include "ProgressText.h"

ProgressCellModel::ProgressCellModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(Palette::instance(), &Palette::changed, this, [this] { rebuild(); });
}

QString ProgressCellModel::sizeUnknownNote()
{
    return ProgressText::sizeUnknownNote();
}

int ProgressCellModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProgressCellModel::data(const QModelIndex &index, int role) const
{
    // An index from another model, or one with a parent, gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A role missing from the row's hash also gives an empty QVariant.
    return m_rows.at(index.row()).values.value(role);
}

void ProgressCellModel::setRows(const QList<Row> &rows)
{
    const int kept = int(std::min(rows.size(), m_rows.size()));
    for (int row = 0; row < kept; ++row)
        replaceRow(row, rows.at(row));
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, kept, int(rows.size()) - 1);
        m_rows.append(rows.mid(kept));
        endInsertRows();
    } else if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, kept, int(m_rows.size()) - 1);
        m_rows.resize(kept);
        endRemoveRows();
    }
}

void ProgressCellModel::replaceRow(int row, const Row &replacement)
{
    Row &current = m_rows[row];
    // Equal rows emit nothing, so a rebuild that changes nothing is quiet.
    if (current == replacement)
        return;
    if (current.identity == replacement.identity) {
        QList<int> roles;
        for (auto value = replacement.values.cbegin(); value != replacement.values.cend(); ++value) {
            // Only the roles that differ are listed, so views refresh just those bindings, and a
            // bar whose fraction moves stays the same delegate and animates.
            if (current.values.value(value.key()) != value.value())
                roles.append(value.key());
        }
        current = replacement;
        emit dataChanged(index(row), index(row), roles);
        return;
    }
    // A changed identity is removed and inserted again, so the view makes a fresh delegate instead
    // of reusing the old one's state.
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    beginInsertRows({}, row, row);
    m_rows.insert(row, replacement);
    endInsertRows();
}
