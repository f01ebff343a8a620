#pragma once
// The --cells and --edges files: CSV with a header row, read into the
// network's tables. Errors name the file's line.
#include <string>

#include "net/Network.h"

struct TTableError {
    std::string What; // empty: fine
    explicit operator bool() const { return !What.empty(); }
};

TTableError ReadCells(const std::string& path, net::TCells& cells);
TTableError ReadEdges(const std::string& path, net::TEdges& edges);
