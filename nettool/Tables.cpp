#include "nettool/Tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = line.find(',', at);
        std::string f = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '\r'))
            f.pop_back();
        std::size_t lead = 0;
        while (lead < f.size() && (f[lead] == ' ' || f[lead] == '\t'))
            ++lead;
        fields.push_back(f.substr(lead));
        if (comma == std::string::npos)
            return fields;
        at = comma + 1;
    }
}

std::string Short(const std::string& text)
{
    std::string q;
    for (char ch : text.substr(0, 40))
        q += (unsigned char)ch < 32 ? '?' : ch;
    return "'" + q + (text.size() > 40 ? "...'" : "'");
}

// Reads a header and rows of numbers: for each row, fn(values); columns
// maps the header's names to the caller's slots (-1: unknown).
template <class Fn>
TTableError ReadCsv(const std::string& path, const std::vector<std::string>& names, const std::vector<bool>& required,
                    std::vector<int>& slot, Fn fn)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {path + ": cannot open"};
    std::string line;
    std::uint64_t lineNo = 1;
    if (!std::getline(in, line))
        return {path + ": empty, no header"};
    const std::vector<std::string> header = Split(line);
    slot.assign(header.size(), -1);
    std::vector<bool> seen(names.size(), false);
    for (std::size_t h = 0; h < header.size(); ++h) {
        for (std::size_t n = 0; n < names.size(); ++n)
            if (header[h] == names[n])
                slot[h] = int(n);
        if (slot[h] < 0)
            return {path + ":1: unknown column " + Short(header[h])};
        if (seen[std::size_t(slot[h])])
            return {path + ":1: column " + Short(header[h]) + " twice"};
        seen[std::size_t(slot[h])] = true;
    }
    for (std::size_t n = 0; n < names.size(); ++n)
        if (required[n] && !seen[n])
            return {path + ":1: no column '" + names[n] + "'"};
    std::vector<double> values(names.size());
    std::vector<bool> given(names.size());
    while (std::getline(in, line)) {
        ++lineNo;
        const std::vector<std::string> fields = Split(line);
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        if (fields.size() != header.size())
            return {where + std::to_string(fields.size()) + " fields, the header has " + std::to_string(header.size())};
        for (std::size_t h = 0; h < fields.size(); ++h) {
            double x = 0;
            const char* end = fields[h].data() + fields[h].size();
            auto [p, ec] = std::from_chars(fields[h].data(), end, x);
            if (ec != std::errc() || p != end || fields[h].empty())
                return {where + names[std::size_t(slot[h])] + " " + Short(fields[h]) + ": not a number"};
            if (!std::isfinite(x))
                return {where + names[std::size_t(slot[h])] + " " + Short(fields[h]) + ": not finite"};
            values[std::size_t(slot[h])] = x;
        }
        if (std::string e = fn(values); !e.empty())
            return {where + e};
    }
    if (in.bad())
        return {path + ": read error"};
    return {};
}

bool Whole(double x, std::int64_t& out)
{
    if (x != std::floor(x) || std::fabs(x) > 9e15)
        return false;
    out = std::int64_t(x);
    return true;
}

} // namespace

TTableError ReadCells(const std::string& path, net::TCells& cells)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "v0", "u0", "sigma", "current"};
    std::vector<int> slot;
    std::vector<bool> present;
    cells = {};
    auto row = [&](const std::vector<double>& x) -> std::string {
        cells.A.push_back(x[0]);
        cells.B.push_back(x[1]);
        cells.C.push_back(x[2]);
        cells.D.push_back(x[3]);
        cells.V0.push_back(x[4]);
        cells.U0.push_back(x[5]);
        cells.Sigma.push_back(x[6]);
        if (x[6] < 0)
            return "sigma: negative";
        cells.Current.push_back(x[7]);
        return "";
    };
    // Defaults for absent columns: v0 -65, u0 b * v0 (NaN asks the builder),
    // no noise, no current.
    TTableError e =
        ReadCsv(path, names, {true, true, true, true, false, false, false, false}, slot, [&](std::vector<double>& x) {
            present.assign(names.size(), false);
            for (int s : slot)
                present[std::size_t(s)] = true;
            if (!present[4])
                x[4] = -65;
            if (!present[5])
                x[5] = std::numeric_limits<double>::quiet_NaN();
            if (!present[6])
                x[6] = 0;
            if (!present[7])
                x[7] = 0;
            return row(x);
        });
    if (e)
        return e;
    if (cells.Size() == 0)
        return {path + ": no cells"};
    return {};
}

TTableError ReadEdges(const std::string& path, net::TEdges& edges, std::uint64_t neurons, std::uint64_t first,
                      std::uint64_t count)
{
    std::uint64_t row = 0;
    const std::vector<std::string> names = {"pre", "post", "weight", "delay_ms", "plastic"};
    std::vector<int> slot;
    edges = {};
    TTableError e = ReadCsv(path, names, {true, true, true, false, false}, slot, [&](std::vector<double>& x) -> std::string {
        std::int64_t pre = 0, post = 0, delay = 1;
        if (!Whole(x[0], pre))
            return "pre: not a whole number";
        if (!Whole(x[1], post))
            return "post: not a whole number";
        const bool delays = std::find(slot.begin(), slot.end(), 3) != slot.end();
        const bool plastic = std::find(slot.begin(), slot.end(), 4) != slot.end();
        if (delays && !Whole(x[3], delay))
            return "delay_ms: not a whole number of ms";
        if (plastic && x[4] != 0 && x[4] != 1)
            return "plastic: not 0 or 1";
        const std::uint64_t at = row++;
        if (neurons > 0 && post >= 0 && std::uint64_t(post) < neurons
            && (std::uint64_t(post) < first || std::uint64_t(post) - first >= count))
            return "";
        if (neurons > 0)
            edges.Row.push_back(at);
        edges.Pre.push_back(pre);
        edges.Post.push_back(post);
        edges.Weight.push_back(x[2]);
        edges.Delay.push_back(delay);
        if (plastic)
            edges.Plastic.push_back(std::uint8_t(x[4]));
        return "";
    });
    return e;
}
