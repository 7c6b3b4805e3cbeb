#pragma once

#include "engine/SnapshotRow.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <iterator>
#include <utility>

/// The library's rows as handed to the snapshot writer, row for row with the engine's list.
///
/// The rows lie in chunks of a few hundred that are shared until written to: a copy for the writer costs
/// a pointer, and the engine's next change to one row copies that row's chunk and the short list of
/// chunks, never the whole library.
class SnapshotRows
{
public:
    using Row = SnapshotRow;

    /// Rows in order, chunk after chunk.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row *;
        using reference = const Row &;

        const_iterator() = default;
        const_iterator(const SnapshotRows *rows, qsizetype chunk, qsizetype offset)
            : m_rows(rows)
            , m_chunk(chunk)
            , m_offset(offset)
        {
        }

        reference operator*() const { return m_rows->m_chunks.at(m_chunk).rows.at(m_offset); }
        pointer operator->() const { return &**this; }
        const_iterator &operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const SnapshotRows *m_rows = nullptr;
        qsizetype m_chunk = 0;
        qsizetype m_offset = 0;
    };

    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] bool isEmpty() const { return m_size == 0; }
    [[nodiscard]] const Row &at(qsizetype row) const;
    [[nodiscard]] const_iterator begin() const { return {this, 0, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, m_chunks.size(), 0}; }

    void append(const Row &row);
    void insert(qsizetype row, const Row &value);
    void removeAt(qsizetype row);
    /// Sets one row; only its chunk is copied when the writer still shares it.
    void set(qsizetype row, const Row &value);
    /// Marks the row changed since the last hand-over; nothing is copied when it is already.
    void unset(qsizetype row);
    /// Gives every unset row the value `make` builds for its place, visiting only the chunks that hold one.
    void fillUnset(const std::function<Row(qsizetype row)> &make);

    /// Row for row the same; chunks still shared are equal without a look inside.
    friend bool operator==(const SnapshotRows &, const SnapshotRows &);

private:
    struct Chunk
    {
        QList<Row> rows;
        /// Rows that stand for no item yet.
        qsizetype unset = 0;
    };
    /// Where a row lies: its chunk and its offset there (or, for m_found, the chunk's first row).
    struct Place
    {
        qsizetype chunk = 0;
        qsizetype offset = 0;
    };

    [[nodiscard]] Place place(qsizetype row) const;
    /// Splits a chunk that has grown to twice the usual size.
    void splitIfLong(qsizetype chunk);

    QList<Chunk> m_chunks;
    qsizetype m_size = 0;
    /// The chunk last found and its first row: the next look starts there, so a pass in order is quick.
    mutable Place m_found;
};
