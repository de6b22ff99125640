#pragma once

#include "block_list_row.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

// A list of values read as a QList is (size, at, [], iteration in order), kept in blocks of a few
// hundred values that copies of the list share. Copying the list copies only the blocks' handles
// (one per block), and changing a copy that shares its blocks copies only the block it changes: a
// list of 100,000 results that the window still shows costs a few hundred values to change, not
// 100,000. Values are read by reference; a reference stays valid while the list it came from is
// neither changed nor destroyed.
//
// A type may name a compact form for the list to keep (BlockListRow): values are then made from
// their rows as they are read, and given by value; rowAt and the *Row functions reach the rows.
template<typename T>
class BlockList
{
    using Rows = BlockListRow<T>;

public:
    using value_type = T;
    using size_type = qsizetype;
    using Row = typename Rows::Row;
    // const T & for values kept as they are, T for values made from their rows.
    using reference = decltype(Rows::value(std::declval<const Row &>()));

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using reference = BlockList::reference;

        // For a value made from its row, -> holds it while it is read.
        struct Arrow
        {
            std::remove_cvref_t<reference> value;
            const T *operator->() const { return &value; }
        };
        using pointer = std::conditional_t<std::is_reference_v<reference>, const T *, Arrow>;

        const_iterator() = default;
        reference operator*() const { return Rows::value(m_blocks->at(m_block).at(m_index)); }
        pointer operator->() const
        {
            if constexpr (std::is_reference_v<reference>)
                return &**this;
            else
                return Arrow{**this};
        }
        const_iterator &operator++()
        {
            if (++m_index == m_blocks->at(m_block).size()) {
                ++m_block;
                m_index = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_block == b.m_block && a.m_index == b.m_index;
        }

    private:
        friend class BlockList;
        const_iterator(const QList<QList<Row>> *blocks, qsizetype block, qsizetype index)
            : m_blocks(blocks)
            , m_block(block)
            , m_index(index)
        {
        }
        const QList<QList<Row>> *m_blocks = nullptr;
        qsizetype m_block = 0;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;

    BlockList() = default;
    // A copy of the values of a QList (made where a list is read or built, never to show one).
    BlockList(const QList<T> &values) { appendAll(values.cbegin(), values.cend()); }
    // The values of a QList moved in (a list just read).
    BlockList(QList<T> &&values)
    {
        for (T &value : values) // detaches first when another list shares values
            append(std::move(value));
        values.clear();
    }
    BlockList(std::initializer_list<T> values) { appendAll(values.begin(), values.end()); }

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    reference at(qsizetype i) const { return Rows::value(rowAt(i)); }
    reference operator[](qsizetype i) const { return at(i); }
    reference first() const { return Rows::value(m_blocks.constFirst().constFirst()); }
    reference last() const { return Rows::value(m_blocks.constLast().constLast()); }
    reference constFirst() const { return first(); }
    reference constLast() const { return last(); }

    const Row &rowAt(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        const qsizetype block = blockOf(i);
        return m_blocks.at(block).at(i - startOf(block));
    }
    // Calls f(row) for each row in order.
    template<typename F>
    void forEachRow(F &&f) const
    {
        for (const QList<Row> &block : m_blocks) {
            for (const Row &row : block)
                f(row);
        }
    }
    // The index of the first row for which pred holds, or -1.
    template<typename Pred>
    qsizetype indexOfRow(Pred pred) const
    {
        qsizetype index = 0;
        for (const QList<Row> &block : m_blocks) {
            for (const Row &row : block) {
                if (pred(row))
                    return index;
                ++index;
            }
        }
        return -1;
    }

    const_iterator begin() const { return const_iterator(&m_blocks, 0, 0); }
    const_iterator end() const { return const_iterator(&m_blocks, m_blocks.size(), 0); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The values as one QList (a copy of each: for tests and small lists).
    QList<T> toList() const
    {
        QList<T> values;
        values.reserve(m_size);
        for (const QList<Row> &block : m_blocks) {
            for (const Row &row : block)
                values.append(Rows::value(row));
        }
        return values;
    }

    void append(T value) { appendRow(Rows::row(std::move(value))); }
    void appendRow(Row row)
    {
        if (m_blocks.isEmpty() || m_blocks.constLast().size() >= blockSize) {
            m_blocks.append(QList<Row>());
            m_blocks.last().reserve(blockSize);
            m_ends.append(m_size);
        }
        m_blocks.last().append(std::move(row));
        ++m_ends.last();
        ++m_size;
    }

    // Inserts value before index i (at the end for i == size()).
    void insert(qsizetype i, T value)
    {
        Q_ASSERT(i >= 0 && i <= m_size);
        if (m_blocks.isEmpty() || i == m_size) {
            append(std::move(value));
            return;
        }
        const qsizetype block = blockOf(i);
        QList<Row> &values = m_blocks[block]; // copies this block only when another list shares it
        values.insert(i - startOf(block), Rows::row(std::move(value)));
        for (qsizetype b = block; b < m_ends.size(); ++b)
            ++m_ends[b];
        ++m_size;
        if (values.size() >= 2 * blockSize) { // split: blocks stay small enough to copy cheaply
            QList<Row> upper = values.sliced(blockSize);
            values.resize(blockSize);
            m_blocks.insert(block + 1, std::move(upper));
            m_ends.insert(block, startOf(block) + blockSize);
        }
    }

    // Removes the values for which pred holds; only the blocks that hold one are copied (when
    // shared). Yields how many were removed.
    template<typename Pred>
    qsizetype removeIf(Pred pred)
    {
        return removeRowsIf([&](const Row &row) { return pred(Rows::value(row)); });
    }
    // The same, asked of the rows.
    template<typename Pred>
    qsizetype removeRowsIf(Pred pred)
    {
        qsizetype removed = 0;
        for (qsizetype b = 0; b < m_blocks.size(); ++b) {
            const QList<Row> &values = std::as_const(m_blocks).at(b);
            const qsizetype here = std::count_if(values.cbegin(), values.cend(), pred);
            if (here > 0) {
                m_blocks[b].removeIf(pred);
                removed += here;
            }
            m_ends[b] -= removed;
        }
        if (removed > 0) {
            for (qsizetype b = m_blocks.size() - 1; b >= 0; --b) {
                if (std::as_const(m_blocks).at(b).isEmpty()) {
                    m_blocks.removeAt(b);
                    m_ends.removeAt(b);
                }
            }
            m_size -= removed;
        }
        return removed;
    }

    // The first index whose value is not above (pred false), for a list ordered so that pred
    // holds for a leading run of it; as std::partition_point.
    template<typename Pred>
    qsizetype partitionPoint(Pred above) const
    {
        // The block first, by its last value, then within it.
        const auto block = std::partition_point(m_blocks.cbegin(), m_blocks.cend(), [&](const QList<Row> &values) {
            return above(Rows::value(values.constLast()));
        });
        if (block == m_blocks.cend())
            return m_size;
        const qsizetype b = block - m_blocks.cbegin();
        const auto at = std::partition_point(block->cbegin(), block->cend(),
                                             [&](const Row &row) { return above(Rows::value(row)); });
        return startOf(b) + (at - block->cbegin());
    }

    friend bool operator==(const BlockList &a, const BlockList &b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

    // Values per block: a copied block is at most twice this.
    static constexpr qsizetype blockSize = 512;

private:
    template<typename It>
    void appendAll(It from, It to)
    {
        for (; from != to; ++from)
            append(*from);
    }
    // The block that holds index i.
    qsizetype blockOf(qsizetype i) const
    {
        return std::upper_bound(m_ends.cbegin(), m_ends.cend(), i) - m_ends.cbegin();
    }
    qsizetype startOf(qsizetype block) const { return block == 0 ? 0 : m_ends.at(block - 1); }

    QList<QList<Row>> m_blocks; // never an empty block
    QList<qsizetype> m_ends;  // per block: the index after its last value
    qsizetype m_size = 0;
};
