#pragma once
// Every option and parameter of a run, once: its name, kind, unit, range,
// default, help, the jobs it applies to, and how it sets the request. The
// tools' getopt tables and --help, the man pages' checks and the module's
// keywords all come from here; adding a run option is one row.
#include <cstdint>
#include <span>
#include <string_view>

#include "request/Error.h"

namespace zandor {

struct TRequest;

// What a request asks for.
enum class TJob {
    Rows,        // one row per cycle of a cell's sweeps
    Spikes,      // one row per spike
    Phase,       // a cell's run and its phase portrait
    Fi,          // one row per current
    Grid,        // one row per point of a parameter grid
    Pattern,     // one of the 2004 paper's patterns
    PatternGrid, // a grid over a pattern's a, b, c, d
    Atlas,       // the 20 patterns on one sheet
    Help,
    Version,
    ListCells,
    ListFeatures,
    Network, // a network's spikes: zandor-net, zandor.network
};
constexpr unsigned JobBit(TJob job) { return 1u << unsigned(job); }

// The jobs of each front end: a row is a tool's when it applies to one of
// them. --help and --version are both tools'.
inline constexpr unsigned SweepJobs = JobBit(TJob::Network) - 1;
inline constexpr unsigned NetworkJobs = JobBit(TJob::Network) | JobBit(TJob::Help) | JobBit(TJob::Version);

// How a field's text is read.
enum class TKind {
    Flag,   // no value
    Number, // a finite decimal number
    Whole,  // a whole number, Lo to Hi; a Hi of 2^64 stands for 2^64 - 1
    Window, // MIN,MAX in whole ms
    Name,   // a name from a list (a cell, a pattern)
    Assign, // NAME=VALUE
    Range,  // FROM:TO:STEP
    Axis,   // NAME=FROM:TO:STEP
    Shard,  // K/N or slurm
    File,   // a file's name
    List,   // comma-separated
    Usage,  // not an option: a further use of Name, for the help only
};

// A field's text as read by its kind.
struct TOption;

struct TValue {
    const TOption* Row = nullptr;
    std::string_view Text;
    double Number = 0;
    long long Whole = 0, Lo = 0, Hi = 0; // Whole (clamped); Window's MIN,MAX
    std::uint64_t Unsigned = 0;          // Whole, when Lo >= 0
    std::string_view Name;               // Assign's and Axis's NAME
    double From = 0, To = 0, Step = 0;   // Range, Axis
};

struct TOption {
    std::string_view Name; // the long option; an error's field
    TKind Kind;
    std::string_view Metavar; // "PA"
    std::string_view Unit;    // "pA"; "" when none
    double Lo, Hi;            // Whole's range; Number's where it is fixed
    std::string_view Default; // as text; "" when there is none
    unsigned Jobs;            // the jobs it applies to
    bool Repeatable;
    bool Replay;              // the window's replay takes it too: --current keeps the slider's range
    std::string_view Keyword; // the module's keyword; "" when the module has none
    std::string_view Help;    // --help's lines for it
    // Stores the value in the request, or says why not.
    TError (*Apply)(TRequest& request, const TValue& value);
    std::string_view Label = {};   // --help's left column when not "--Name Metavar"
    std::string_view Section = {}; // a heading --help prints before the row
    char Short = 0;                // a one-letter form ('h')
};

std::span<const TOption> Options();
// The row of an option or keyword among the rows of the jobs given (a tool's:
// two tools may each have a row of one name); Usage rows are not found. Null
// when none.
const TOption* FindOption(std::string_view name, unsigned jobs = ~0u);
const TOption* FindKeyword(std::string_view keyword, unsigned jobs = ~0u);

} // namespace zandor
