#pragma once
// The --cells and --edges files: CSV with a header row, read into the
// network's tables. Blank lines, "\r\n" line ends and a UTF-8 byte order
// mark are taken; numbers are read as the command line reads them. Errors
// name the file's line.
#include <string>

#include "net/Network.h"

struct TTableError {
    std::string What; // empty: fine
    explicit operator bool() const { return !What.empty(); }
};

TTableError ReadCells(const std::string& path, net::TCells& cells);
// With neurons > 0, keeps only the edges into [first, first + count) (and
// those into no neuron at all, for the builder to refuse), noting their rows;
// rows are also noted past a blank line. A row is its line less 2, so that
// the builder's errors name the file's line.
TTableError ReadEdges(const std::string& path, net::TEdges& edges, std::uint64_t neurons = 0, std::uint64_t first = 0,
                      std::uint64_t count = 0);
