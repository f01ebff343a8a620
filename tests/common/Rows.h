#pragma once
// Table tests: each row is checked on its own.
#include <gtest/gtest.h>

#include <string>

namespace rows_detail {
template <class Row>
std::string RowName(const Row& row, int index)
{
    if constexpr (requires { std::string(row.name); })
        return std::string(row.name);
    else
        return "row " + std::to_string(index);
}
} // namespace rows_detail

// Runs check(row) for every row under a trace naming the row (its name
// member, or its index), so a failure says which row failed and an ASSERT
// inside check ends that row only; the other rows still run.
template <class Rows, class Check>
void ForEachRow(const Rows& rows, Check check)
{
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(rows_detail::RowName(row, index++));
        check(row);
    }
}

// One row of a table spanned by nested loops: check runs under a trace
// naming the row, and an ASSERT inside it ends that row only.
template <class Check>
void CheckRow(const std::string& name, Check check)
{
    SCOPED_TRACE(name);
    check();
}
