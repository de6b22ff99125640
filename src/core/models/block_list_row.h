#pragma once

#include <utility>

// How a BlockList keeps its values: as they are, unless a type names a compact form of its own
// (a Row made from a value and giving one back, see ScheibeRow).
template<typename T>
struct BlockListRow
{
    using Row = T;
    static const T &value(const Row &row) { return row; }
    static Row row(T &&value) { return std::move(value); }
};
