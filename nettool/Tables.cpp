#include "nettool/Tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "request/Checks.h"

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

// A line longer than this is no row of a table: a file with no line ends
// (a device, a binary) is refused rather than read whole into memory.
constexpr std::size_t MaxLine = std::size_t(1) << 20;

// A file's lines, read in blocks, each line bounded by MaxLine.
class TLines {
public:
    explicit TLines(int fd) : Fd(fd) {}
    ~TLines() { close(Fd); }
    TLines(const TLines&) = delete;
    TLines& operator=(const TLines&) = delete;

    enum TResult { lnLine, lnEnd, lnTooLong, lnError };

    // The next line, without its '\n'; Error holds errno after lnError.
    TResult Next(std::string& line)
    {
        line.clear();
        for (;;) {
            if (At == Size) {
                if (Ended)
                    return line.empty() ? lnEnd : lnLine;
                ssize_t n;
                do
                    n = read(Fd, Buffer, sizeof Buffer);
                while (n < 0 && errno == EINTR);
                if (n < 0) {
                    Error = errno;
                    return lnError;
                }
                At = 0;
                Size = std::size_t(n);
                Ended = n == 0;
                continue;
            }
            const char* from = Buffer + At;
            const void* nl = std::memchr(from, '\n', Size - At);
            const std::size_t take = nl ? std::size_t(static_cast<const char*>(nl) - from) : Size - At;
            if (line.size() + take > MaxLine)
                return lnTooLong;
            line.append(from, take);
            At += take + (nl ? 1 : 0);
            if (nl)
                return lnLine;
        }
    }
    int Error = 0;

private:
    int Fd;
    char Buffer[1 << 16];
    std::size_t At = 0, Size = 0;
    bool Ended = false;
};

// Spaces, tabs and a '\r' of a "\r\n" line end only.
bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Reads a header and rows of numbers, skipping blank lines: for each row,
// fn(values, its line); slot maps the header's names to the caller's slots.
template <class Fn>
TTableError ReadCsv(const std::string& path, const std::vector<std::string>& names, const std::vector<bool>& required,
                    std::vector<int>& slot, Fn fn)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {path + ": cannot open: " + std::strerror(errno)};
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return {path + ": a folder, not a file"};
    }
    auto lines = std::make_unique<TLines>(fd);
    std::string line;
    std::uint64_t lineNo = 0;
    // The next line that is not blank; a message when it cannot be read.
    auto next = [&](std::string& why) {
        for (;;) {
            const TLines::TResult got = lines->Next(line);
            if (got == TLines::lnEnd)
                return false;
            ++lineNo;
            if (got == TLines::lnError) {
                why = path + ":" + std::to_string(lineNo) + ": cannot read: " + std::strerror(lines->Error);
                return false;
            }
            if (got == TLines::lnTooLong) {
                why = path + ":" + std::to_string(lineNo) + ": a line longer than " + std::to_string(MaxLine)
                      + " bytes; not a CSV table";
                return false;
            }
            // Spreadsheets start a UTF-8 file with a byte order mark.
            if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            if (!Blank(line))
                return true;
        }
    };
    std::string why;
    if (!next(why))
        return {why.empty() ? path + ": empty, no header" : why};
    const std::string head = path + ":" + std::to_string(lineNo) + ": ";
    const std::vector<std::string> header = Split(line);
    slot.assign(header.size(), -1);
    std::vector<bool> seen(names.size(), false);
    for (std::size_t h = 0; h < header.size(); ++h) {
        for (std::size_t n = 0; n < names.size(); ++n)
            if (header[h] == names[n])
                slot[h] = int(n);
        if (slot[h] < 0)
            return {head + "unknown column " + Short(header[h])};
        if (seen[std::size_t(slot[h])])
            return {head + "column " + Short(header[h]) + " twice"};
        seen[std::size_t(slot[h])] = true;
    }
    for (std::size_t n = 0; n < names.size(); ++n)
        if (required[n] && !seen[n])
            return {head + "no column '" + names[n] + "'"};
    std::vector<double> values(names.size());
    while (next(why)) {
        const std::vector<std::string> fields = Split(line);
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        if (fields.size() != header.size())
            return {where + std::to_string(fields.size()) + " fields, the header has " + std::to_string(header.size())};
        for (std::size_t h = 0; h < fields.size(); ++h) {
            double x = 0;
            // The command line's reader: the same numbers, the same reasons.
            if (const std::string bad = zandor::ParseNumber(fields[h], x); !bad.empty())
                return {where + names[std::size_t(slot[h])] + " " + Short(fields[h]) + ": " + bad};
            values[std::size_t(slot[h])] = x;
        }
        if (std::string e = fn(values, lineNo); !e.empty())
            return {where + e};
    }
    return {why};
}

// A whole number, one too large for any table as the largest int64 of its
// sign: the builder then refuses it by its range.
bool Whole(double x, std::int64_t& out)
{
    if (x != std::floor(x))
        return false;
    constexpr double Edge = 9.2e18;
    out = x >= Edge ? INT64_MAX : x <= -Edge ? INT64_MIN : std::int64_t(x);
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
    // no noise, no current. Every cell is checked here, where its line is
    // known: the builder counts rows, not lines.
    TTableError e = ReadCsv(path, names, {true, true, true, true, false, false, false, false}, slot,
                            [&](std::vector<double>& x, std::uint64_t) -> std::string {
                                present.assign(names.size(), false);
                                for (int s : slot)
                                    present[std::size_t(s)] = true;
                                if (!present[4])
                                    x[4] = -65;
                                if (!present[5] && !std::isfinite(x[1] * x[4]))
                                    return "u0: b * v0 is not finite; give u0";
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
    const std::vector<std::string> names = {"pre", "post", "weight", "delay_ms", "plastic"};
    std::vector<int> slot;
    edges = {};
    auto edge = [&](std::vector<double>& x, std::uint64_t line) -> std::string {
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
        // The builder names an edge by its row, which NetErrorText counts
        // from the line after a header on line 1: past blank lines, the row
        // is the line's, and rows are noted from the first one skipped.
        const std::uint64_t at = line - 2;
        if (neurons > 0 && post >= 0 && std::uint64_t(post) < neurons
            && (std::uint64_t(post) < first || std::uint64_t(post) - first >= count))
            return "";
        if (neurons == 0 && edges.Row.empty() && at != edges.Pre.size())
            for (std::uint64_t r = 0; r < edges.Pre.size(); ++r)
                edges.Row.push_back(r);
        if (neurons > 0 || !edges.Row.empty())
            edges.Row.push_back(at);
        edges.Pre.push_back(pre);
        edges.Post.push_back(post);
        edges.Weight.push_back(x[2]);
        edges.Delay.push_back(delay);
        if (plastic)
            edges.Plastic.push_back(std::uint8_t(x[4]));
        return "";
    };
    return ReadCsv(path, names, {true, true, true, false, false}, slot, edge);
}
