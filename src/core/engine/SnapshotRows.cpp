/*
 * Keeps rows in chunks, each counting its unset rows so that fillUnset skips chunks with none.
 * place maps a row index to a chunk and offset by walking chunk sizes, starting from the place
 * last found. append opens a new chunk once the last one holds chunkSize rows. insert splits a
 * chunk that reaches twice that size, and removeAt drops a chunk that empties. Both reset the
 * cached place, since the chunk starts after the change shift.
 */
#include "engine/SnapshotRows.h"

#include <algorithm>

namespace {

/// Rows per chunk: a change copies this many rows at most, and a hand-over a pointer per this many.
constexpr qsizetype chunkSize = 256;

} // namespace

SnapshotRows::const_iterator &SnapshotRows::const_iterator::operator++()
{
    // After a chunk's last row the iterator moves to offset 0 of the next chunk; after the last
    // chunk it equals end(). This relies on no chunk being empty.
    if (++m_offset == m_rows->m_chunks.at(m_chunk).rows.size()) {
        ++m_chunk;
        m_offset = 0;
    }
    return *this;
}

const SnapshotRows::Row &SnapshotRows::at(qsizetype row) const
{
    const Place where = place(row);
    return m_chunks.at(where.chunk).rows.at(where.offset);
}

void SnapshotRows::append(const Row &row)
{
    // The 257th appended row starts a second chunk; appending never needs a split.
    if (m_chunks.isEmpty() || m_chunks.constLast().rows.size() >= chunkSize) {
        m_chunks.append(Chunk());
        m_chunks.last().rows.reserve(chunkSize);
    }
    Chunk &last = m_chunks.last();
    last.rows.append(row);
    last.unset += row.isSet() ? 0 : 1;
    ++m_size;
}

void SnapshotRows::insert(qsizetype row, const Row &value)
{
    // Insertion at the end goes through append, since place asserts on a row past the last.
    if (row == m_size) {
        append(value);
        return;
    }
    const Place where = place(row);
    Chunk &chunk = m_chunks[where.chunk];
    chunk.rows.insert(where.offset, value);
    chunk.unset += value.isSet() ? 0 : 1;
    ++m_size;
    splitIfLong(where.chunk);
    // The rows after this one have shifted, so the cached chunk start may be stale; the next look
    // walks from the first chunk.
    m_found = {};
}

void SnapshotRows::removeAt(qsizetype row)
{
    const Place where = place(row);
    Chunk &chunk = m_chunks[where.chunk];
    chunk.unset -= chunk.rows.at(where.offset).isSet() ? 0 : 1;
    chunk.rows.removeAt(where.offset);
    --m_size;
    // Dropping the empty chunk keeps the rule that every chunk holds a row, which place and the
    // iterator rely on.
    if (chunk.rows.isEmpty())
        m_chunks.removeAt(where.chunk);
    m_found = {};
}

void SnapshotRows::set(qsizetype row, const Row &value)
{
    const Place where = place(row);
    Chunk &chunk = m_chunks[where.chunk];
    // Replacing an unset row with a set one adds 0 − 1, lowering the count by one.
    chunk.unset += (value.isSet() ? 0 : 1) - (chunk.rows.at(where.offset).isSet() ? 0 : 1);
    chunk.rows[where.offset] = value;
}

void SnapshotRows::unset(qsizetype row)
{
    // When the row is already unset, nothing is written, so a chunk shared with the writer is not
    // copied.
    if (at(row).isSet())
        set(row, {});
}

void SnapshotRows::fillUnset(const std::function<Row(qsizetype row)> &make)
{
    // first is the library-wide index of the chunk's first row, so make receives absolute row
    // numbers.
    qsizetype first = 0;
    for (qsizetype index = 0; index < m_chunks.size(); ++index) {
        const qsizetype count = m_chunks.at(index).rows.size();
        if (m_chunks.at(index).unset > 0) {
            Chunk &chunk = m_chunks[index];
            for (qsizetype offset = 0; offset < count; ++offset) {
                if (!chunk.rows.at(offset).isSet())
                    chunk.rows[offset] = make(first + offset);
            }
            chunk.unset = 0;
        }
        first += count;
    }
}

bool operator==(const SnapshotRows &left, const SnapshotRows &right)
{
    if (left.m_size != right.m_size)
        return false;
    // Fast path when both sides have the same chunk layout. Equal rows split into chunks
    // differently fall through to the row-by-row comparison.
    if (left.m_chunks.size() == right.m_chunks.size()
        && std::equal(left.m_chunks.cbegin(), left.m_chunks.cend(), right.m_chunks.cbegin(),
                      [](const SnapshotRows::Chunk &one, const SnapshotRows::Chunk &other) {
                          return one.rows.isSharedWith(other.rows) || one.rows == other.rows;
                      }))
        return true;
    return std::equal(left.begin(), left.end(), right.begin(), right.end());
}

SnapshotRows::Place SnapshotRows::place(qsizetype row) const
{
    Q_ASSERT(row >= 0 && row < m_size);
    // A library holds some hundreds of chunks at most: a walk over their sizes is quicker than an index
    // that every insertion would have to shift.
    Place found = row >= m_found.offset && m_found.chunk < m_chunks.size() ? m_found : Place{};
    // Example: with chunks of 256 and 300 rows, row 400 steps past chunk 0 to start 256, and 144 <
    // 300 gives chunk 1, offset 144.
    while (row - found.offset >= m_chunks.at(found.chunk).rows.size()) {
        found.offset += m_chunks.at(found.chunk).rows.size();
        ++found.chunk;
    }
    m_found = found;
    return {found.chunk, row - found.offset};
}

void SnapshotRows::splitIfLong(qsizetype chunk)
{
    // A chunk that reaches 512 rows splits into two of 256; the tail's unset rows are counted and
    // subtracted from the head.
    if (m_chunks.at(chunk).rows.size() < 2 * chunkSize)
        return;
    Chunk &full = m_chunks[chunk];
    Chunk tail;
    tail.rows = full.rows.sliced(chunkSize);
    tail.unset = std::count_if(tail.rows.cbegin(), tail.rows.cend(), [](const Row &row) { return !row.isSet(); });
    full.rows.resize(chunkSize);
    full.unset -= tail.unset;
    m_chunks.insert(chunk + 1, std::move(tail));
}
