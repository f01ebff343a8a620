/*
 * Turns the command line into a TNetOptions and returns either an empty string or one line saying
 * what is wrong. One table of rows feeds the help text, the option list handed to getopt_long and
 * the way back from a returned id to a name, so a new option needs a row there and a branch in the
 * parsing loop. The loop checks each value by itself as it comes; the rules that combine options
 * wait until the loop is over, so the order on the command line doesn't matter to them. A separate
 * function writes the options that define a run as one line of text.
 */
#include "nettool/Options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <thread>

#include "net/Network.h"
#include "net/Rhythm.h"

namespace {

using net::MaxDuration;
// The same bound is spelled out in the table's range text and in the error message for --jobs, so
// the three must change together.
constexpr std::uint64_t MaxJobs = 1024;

// clang-format off
const std::vector<TOptionRow> Table = {
    {"model",     "NAME",   "izh2003, random or spnet", "izh2003", "the network: the 2003 paper's (all-to-all), a fixed in-degree, or the 2006 paper's with delays and learning synapses"},
    {"neurons",   "N",      "1 to 4294967295; spnet 125 or more", "1000", "neurons, 80% excitatory; izh2003 scales its weights by 1000/N"},
    {"in-degree", "K",      "0 to N-1",                 "100",     "random: synapses into each neuron, from distinct others; weights scaled by 1000/K"},
    {"max-delay", "D",      "1 to 10000",               "1",       "random: delays drawn uniformly from 1 to D ms"},
    {"seed",      "S",      "0 to 18446744073709551615","1",       "fixes the cells, the synapses and the noise"},
    {"duration",  "MS",     "1 to 100000000000",        "1000",    "simulated time in whole ms (steps of 1 ms)"},
    {"jobs",      "N",      "1 to 1024",                "all cores","threads per process (by default the cores shared among the processes on the machine); the same spikes for any N"},
    {"cells",     "FILE",   "CSV",                      "",        "cells from a CSV file: a,b,c,d and optional v0,u0,sigma,current"},
    {"edges",     "FILE",   "CSV",                      "",        "synapses from a CSV file: pre,post,weight and optional delay_ms (needs --cells)"},
    {"out",       "FILE.h5","",                         "",        "write HDF5 to FILE.h5 instead of CSV to standard output"},
    {"raster",    "FILE",   ".png, .svg or .pdf; up to 10000000 ms", "", "also draw the raster, the rate per ms and its spectrum with the alpha and gamma bands"},
    {"raster-from","MS",    "0 to --duration - 1",      "0",       "the raster starts at this ms and runs to the end"},
    {"stdp",      nullptr,  "",                         "",        "the synapses from excitatory neurons learn (spike-timing-dependent plasticity); from files, those of positive weight, or as the edges' plastic column says; spnet's always learn"},
    {"stdp-potentiation","X","0 to 1000",               "0.1",     "a neuron's potentiation trace right after its spike"},
    {"stdp-depression","X", "0 to 1000",                "0.12",    "a neuron's depression trace right after its spike"},
    {"stdp-decay", "X",     "0 to 1",                   "0.95",    "both traces' factor per ms"},
    {"stdp-drift", "X",     "-1000 to 1000",            "0.01",    "added to every plastic weight at each update"},
    {"stdp-keep",  "X",     "0 to 1",                   "0.9",     "a synapse's accumulated change keeps this share after each update"},
    {"stdp-every", "MS",    "1 to 100000000",           "1000",    "ms between weight updates"},
    {"weight-max", "X",     "0 to 1000000",             "10",      "plastic weights stay between 0 and X"},
    {"snapshot-every","S",  "1 to 100000000",           "",        "store the plastic weights every S simulated seconds (needs --out)"},
    {"weights",   "FILE",   ".png, .svg or .pdf",       "",        "also draw the weights' distribution at the snapshots, the mean weight and the rate over time"},
    {"checkpoint","FILE",   "",                         "",        "keep the run's whole state in FILE, to go on with --resume (needs --out); written when interrupted"},
    {"checkpoint-every","MINUTES","0.01 to 1000000",    "",        "also write the checkpoint every MINUTES of wall time"},
    {"resume",    "FILE",   "",                         "",        "go on from a checkpoint, with the options of the run that wrote it"},
    {"record",    "LIST",   "v, u or v,u",              "",        "also store these variables of the --of neurons, every ms (needs --out)"},
    {"of",        "LIST",   "neuron numbers",           "",        "the neurons --record stores, comma-separated, at most 1000"},
    {"no-header", nullptr,  "",                         "",        "no t_ms,neuron header row"},
    {"no-progress",nullptr, "",                         "",        "no progress line on a terminal's standard error"},
    {"dry-run",   nullptr,  "",                         "",        "build nothing: print each process's neurons, synapses and bytes needed as CSV"},
    {"timing",    nullptr,  "",                         "",        "at the end, print the build, run and spike exchange times on standard error"},
    {"help",      nullptr,  "",                         "",        "show this help and exit (also -h)"},
    {"version",   nullptr,  "",                         "",        "show the version and exit"},
};
// clang-format on

std::string Quote(const std::string& text)
{
    // Control bytes become '?' so that a newline in an argument can't break the one-line error
    // message. The cast matters where char is signed: without it the bytes of UTF-8 letters would
    // be negative and count as below 32. The limit of 60 is in bytes; a text of 61 shows its first
    // 60 and then "...".
    std::string q;
    for (char ch : text.substr(0, 60))
        q += (unsigned char)ch < 32 ? '?' : ch;
    return "'" + q + (text.size() > 60 ? "...'" : "'");
}

// The comparison of sizes is strict, so a bare ".png" with no name before it is refused. Case
// counts: "a.PNG" does not end with ".png".
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Takes the text only if from_chars uses up all of it, so "5x", " 5" and "+5" fail, whatever the
// locale. The isfinite test is there because from_chars also reads "inf" and "nan". A number out
// of range has already been stored in value when false comes back, so a caller must not use value
// after a failure.
bool ParseNumber(const std::string& text, double from, double to, double& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty() && std::isfinite(value) && value >= from && value <= to;
}

// from_chars reads no minus sign into an unsigned type, so "-1" fails instead of wrapping to a
// huge number. Too many digits fail too: 18446744073709551616 is an error even when the upper
// bound is UINT64_MAX. As in ParseNumber, value may have changed when the result is false.
bool ParseWhole(const std::string& text, std::uint64_t from, std::uint64_t to, std::uint64_t& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty() && value >= from && value <= to;
}

// Meant for messages: %g keeps six significant digits, so 1000 reads "1000" but 1e6 reads "1e+06".
std::string Number(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

} // namespace

const std::vector<TOptionRow>& NetOptionTable() { return Table; }

// Two option sets get the same text when they differ only in what is left out here, such as
// --duration, --jobs, --raster or --checkpoint. File names go in as typed, not the files'
// contents, and the --of numbers keep their order, so "3,5" and "5,3" give different texts.
std::string RunIdentity(const TNetOptions& o)
{
    std::string r = "model=" + o.Model + " neurons=" + std::to_string(o.Neurons) + " in-degree="
                    + std::to_string(o.InDegree) + " max-delay=" + std::to_string(o.MaxDelay) + " seed="
                    + std::to_string(o.Seed) + " cells=" + o.Cells + " edges=" + o.Edges + " out=" + o.Out
                    + " record=" + (o.RecordV ? "v" : "") + (o.RecordU ? "u" : "") + " of=";
    for (std::uint32_t n : o.Of)
        r += std::to_string(n) + ",";
    // The learning rule goes in only for a plastic run, so its parameters can't make two runs
    // without plasticity look different.
    if (o.Plastic()) {
        char rule[256];
        // %a writes a number's exact value in hexadecimal, so two settings that differ in the last
        // bit still give different texts, which rounded decimals would not ensure. The casts match
        // %llu on platforms where uint64_t is unsigned long.
        std::snprintf(rule, sizeof rule, " stdp=%a,%a,%a,%a,%a,%a,%llu snapshot-every=%llu", o.Rule.Potentiation,
                      o.Rule.Depression, o.Rule.TraceDecay, o.Rule.Drift, o.Rule.AccumulatorDecay, o.Rule.MaxWeight,
                      (unsigned long long)o.Rule.Every, (unsigned long long)o.SnapshotEvery);
        r += rule;
    }
    return r;
}

std::string NetHelp()
{
    std::string h =
        "Usage: zandor-net [OPTION]...\n"
        "Simulates a network of Izhikevich's simple model in steps of 1 ms and writes\n"
        "its spikes as CSV (t_ms,neuron, sorted by time then neuron) to standard output.\n\n";
    for (const TOptionRow& row : Table) {
        std::string left = std::string("  --") + row.Name + (row.Value ? std::string(" ") + row.Value : "");
        // Pads the left column to 22 characters but keeps at least one space. "  --seed S" has 10
        // characters and is filled to 22; "  --stdp-potentiation X" has 23 and grows to 24, so its
        // help text starts a little further right.
        left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
        h += left + row.Help;
        // Range and Default are read through without a null check, so a row with nothing to say
        // there must hold "", not nullptr. Only Value may be null, and that marks an option that
        // takes no value.
        if (*row.Range || *row.Default) {
            h += " (";
            if (*row.Range)
                h += row.Range;
            if (*row.Range && *row.Default)
                h += "; ";
            if (*row.Default)
                h += std::string("default ") + row.Default;
            h += ")";
        }
        h += "\n";
    }
    h += "\nWith --cells and --edges the network is the files'; else --model's.\n"
         "Started by mpirun or srun (MPI), the processes share the neurons and write\n"
         "the same bytes as one process; process 0 writes the output.\n"
         "Exit status: 0 done, 1 a write failed or a process failed, 2 bad command line\n"
         "or input, 130 interrupted.\n";
    return h;
}

// On an error the options read so far have already been stored in o, so the caller should drop it.
// When an option is repeated the last one wins. getopt_long keeps its state in globals, so two
// threads must not parse at the same time.
std::string ParseNetOptions(const std::vector<std::string>& args, TNetOptions& o)
{
    std::vector<option> longs;
    // Ids start at 256 to stay clear of the character codes getopt_long also returns, such as 'h'
    // and '?'. Row 1, "neurons", gets id 257, and subtracting 256 leads back to its row.
    for (std::size_t i = 0; i < Table.size(); ++i)
        longs.push_back({Table[i].Name, Table[i].Value ? required_argument : no_argument, nullptr, int(256 + i)});
    longs.push_back({"help", no_argument, nullptr, 'h'});
    // getopt_long finds the end of the list by this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});
    // getopt_long skips element 0 as the program's name, so something must stand there or the
    // first real argument would be lost.
    std::vector<std::string> storage{"zandor-net"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of storage, so storage must not grow or change from here
    // on.
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // Zero, rather than 1, makes glibc's getopt set up its hidden state afresh, so that a second
    // call in the same process starts at the first argument. With opterr at 0 getopt prints
    // nothing itself; the error goes back to the caller as text.
    optind = 0;
    opterr = 0;
    while (true) {
        const int id = getopt_long(int(storage.size()), argv.data(), "h", longs.data(), nullptr);
        if (id == -1)
            break;
        if (id == '?' || id == ':') {
            const std::string bad = storage[std::size_t(std::max(1, optind - 1))];
            return "unrecognized option or missing value " + Quote(bad);
        }
        // Must come before the table lookup: 'h' is below 256, so the subtraction there would give
        // an index far outside the table.
        if (id == 'h') {
            o.Help = true;
            continue;
        }
        const std::string name = Table[std::size_t(id - 256)].Name;
        // optarg is null for an option without a value, and a std::string must not be built from a
        // null pointer.
        const std::string value = optarg ? optarg : "";
        const std::string said = "--" + name + " " + Quote(value) + ": ";
        std::uint64_t whole = 0;
        double number = 0;
        // The dash in the prefix keeps plain --stdp out of this branch; it is a switch and is
        // handled further down.
        if (name.rfind("stdp-", 0) == 0 || name == "weight-max") {
            const bool share = name == "stdp-decay" || name == "stdp-keep";
            // These bounds repeat the ranges in the table's text, so change both. For --stdp-every
            // they serve only the error message, since ParseWhole has its own limits and also
            // refuses "2.5".
            const double lo = name == "stdp-drift" ? -1000 : name == "stdp-every" ? 1 : 0;
            const double hi = share ? 1 : name == "weight-max" ? 1e6 : name == "stdp-every" ? 1e8 : 1000;
            if (name == "stdp-every" ? !ParseWhole(value, 1, 100000000, whole) : !ParseNumber(value, lo, hi, number))
                return said + "not a number from " + Number(lo) + " to " + Number(hi);
            // ParseNumber's range includes its lower end, so 0 gets this far and needs a test of
            // its own.
            if (name == "weight-max" && number <= 0)
                return said + "not above 0";
            net::TPlasticity& r = o.Rule;
            o.StdpGiven = true;
            // Has to leave before the assignment below: there --stdp-every would fall through to
            // the last case and set MaxWeight to 0.
            if (name == "stdp-every") {
                r.Every = whole;
                continue;
            }
            (name == "stdp-potentiation" ? r.Potentiation
             : name == "stdp-depression" ? r.Depression
             : name == "stdp-decay"      ? r.TraceDecay
             : name == "stdp-drift"      ? r.Drift
             : name == "stdp-keep"       ? r.AccumulatorDecay
                                         : r.MaxWeight) = number;
            continue;
        }
        if (name == "model") {
            if (value != "izh2003" && value != "random" && value != "spnet")
                return said + "not izh2003, random or spnet";
            o.Model = value;
            // The Given flags record that an option was typed, which its value can't show:
            // --neurons 1000 equals the default and must still clash with --cells.
            o.ModelGiven = true;
        } else if (name == "neurons") {
            if (!ParseWhole(value, 1, net::MaxNeurons, o.Neurons))
                return said + "outside 1 to 4294967295";
            o.NeuronsGiven = true;
        } else if (name == "in-degree") {
            // Only a rough limit, since --neurons may come later on the command line. The real
            // one, neurons - 1, is tested after the loop.
            if (!ParseWhole(value, 0, net::MaxNeurons, o.InDegree))
                return said + "not a whole number of synapses";
            o.InDegreeGiven = true;
        } else if (name == "max-delay") {
            if (!ParseWhole(value, 1, net::MaxDelayLimit, o.MaxDelay))
                return said + "outside 1 to 10000";
            o.MaxDelayGiven = true;
        } else if (name == "seed") {
            if (!ParseWhole(value, 0, UINT64_MAX, o.Seed))
                return said + "not a whole number from 0 to 18446744073709551615";
        } else if (name == "duration") {
            if (!ParseWhole(value, 1, MaxDuration, o.Duration))
                return said + "not a whole number of ms from 1 to 100000000000";
        } else if (name == "jobs") {
            if (!ParseWhole(value, 1, MaxJobs, whole))
                return said + "outside 1 to 1024";
            o.Jobs = unsigned(whole);
            o.JobsGiven = true;
        } else if (name == "raster" || name == "weights") {
            if (!EndsWith(value, ".png") && !EndsWith(value, ".svg") && !EndsWith(value, ".pdf"))
                return said + "not a .png, .svg or .pdf file name";
            (name == "raster" ? o.Raster : o.Weights) = value;
        } else if (name == "raster-from") {
            // The comparison with --duration also waits until after the loop, when both values are
            // final.
            if (!ParseWhole(value, 0, MaxDuration - 1, o.RasterFrom))
                return said + "not a whole number of ms";
        } else if (name == "stdp") {
            o.Stdp = true;
        } else if (name == "snapshot-every") {
            if (!ParseWhole(value, 1, 100000000, o.SnapshotEvery))
                return said + "not a whole number of seconds from 1 to 100000000";
        } else if (name == "checkpoint-every") {
            if (!ParseNumber(value, 0.01, 1e6, o.CheckpointEvery))
                return said + "not a number of minutes from 0.01 to 1000000";
        } else if (name == "cells" || name == "edges" || name == "out" || name == "checkpoint" || name == "resume") {
            if (value.empty())
                return said + "empty file name";
            (name == "cells"        ? o.Cells
             : name == "edges"      ? o.Edges
             : name == "out"        ? o.Out
             : name == "checkpoint" ? o.Checkpoint
                                    : o.Resume) = value;
        } else if (name == "record") {
            // Clearing both first makes a second --record replace the first instead of adding to
            // it.
            o.RecordV = o.RecordU = false;
            // With <= the loop also looks at an empty part at the end, so "v," and an empty list
            // are refused. For "v,u", of size 3, at goes 0, 2, 4: it reads "v", then "u", and
            // stops.
            for (std::size_t at = 0; at <= value.size();) {
                std::size_t comma = value.find(',', at);
                if (comma == std::string::npos)
                    comma = value.size();
                const std::string part = value.substr(at, comma - at);
                if (part == "v")
                    o.RecordV = true;
                else if (part == "u")
                    o.RecordU = true;
                else
                    return said + "not v, u or v,u";
                at = comma + 1;
            }
        } else if (name == "of") {
            o.Of.clear();
            for (std::size_t at = 0; at <= value.size();) {
                std::size_t comma = value.find(',', at);
                if (comma == std::string::npos)
                    comma = value.size();
                // The size is tested before the push, so the list can't grow past MaxRecorded.
                // Repeated numbers are kept and count towards that limit.
                if (!ParseWhole(value.substr(at, comma - at), 0, net::MaxNeurons - 1, whole) || o.Of.size() >= net::MaxRecorded)
                    return said + "not up to 1000 neuron numbers separated by commas";
                o.Of.push_back(std::uint32_t(whole));
                at = comma + 1;
            }
        } else if (name == "no-header") {
            o.NoHeader = true;
        } else if (name == "no-progress") {
            o.Progress = false;
        } else if (name == "dry-run") {
            o.DryRun = true;
        } else if (name == "timing") {
            o.Timing = true;
        } else if (name == "help") {
            o.Help = true;
        } else if (name == "version") {
            o.Version = true;
        }
    }
    if (optind < int(storage.size()))
        return "unexpected argument " + Quote(storage[std::size_t(optind)]);
    // Leaves before the combined rules, so --help works beside options that don't fit together. A
    // value that is bad by itself has already returned its error, even after --help.
    if (o.Help || o.Version)
        return "";

    // Rules that combine options.
    const bool files = !o.Cells.empty() || !o.Edges.empty();
    if (files && (o.ModelGiven || o.NeuronsGiven || o.InDegreeGiven || o.MaxDelayGiven))
        return "--cells and --edges give the whole network: drop --model, --neurons, --in-degree and --max-delay";
    if (!o.Edges.empty() && o.Cells.empty())
        return "--edges needs --cells";
    // The default model is izh2003, so --in-degree without --model random is refused rather than
    // silently ignored.
    if (!files && o.Model != "random" && (o.InDegreeGiven || o.MaxDelayGiven))
        return "--in-degree and --max-delay are for --model random";
    if (!files && o.Model == "spnet" && o.Neurons < 125)
        return "--neurons '" + std::to_string(o.Neurons) + "': spnet needs 125 or more";
    if (!o.Plastic() && (o.StdpGiven || o.SnapshotEvery || !o.Weights.empty()))
        return "--stdp-*, --weight-max, --snapshot-every and --weights are for learning synapses: add --stdp";
    if (o.SnapshotEvery && o.Out.empty())
        return "--snapshot-every needs --out FILE.h5";
    // Snapshots are in seconds and updates in ms, hence the factor 1000. With --stdp-every 300, 1
    // s fails (1000 % 300 is 100) and 3 s passes. The largest product, 100000000 * 1000, fits
    // easily in 64 bits, and the parser refuses --stdp-every 0, which would divide by zero here.
    if (o.SnapshotEvery && o.SnapshotEvery * 1000 % o.Rule.Every != 0)
        return "--snapshot-every: " + std::to_string(o.SnapshotEvery) + " s is not a whole number of --stdp-every periods";
    if ((!o.Checkpoint.empty() || !o.Resume.empty()) && o.Out.empty())
        return "--checkpoint and --resume need --out FILE.h5";
    // The parser takes nothing below 0.01 minutes, so 0 is free to mean that the option was not
    // given.
    if (o.CheckpointEvery > 0 && o.Checkpoint.empty())
        return "--checkpoint-every needs --checkpoint FILE";
    if (o.RasterFrom && o.Raster.empty())
        return "--raster-from needs --raster";
    // Must stay ahead of the check on the raster's length below: that one subtracts unsigned
    // numbers, and a start after the end would wrap to a huge length.
    if (!o.Raster.empty() && o.RasterFrom >= o.Duration)
        return "--raster-from " + std::to_string(o.RasterFrom) + ": not before the end (--duration " + std::to_string(o.Duration) + ")";
    // A neuron's synapses come from distinct other neurons, so 100 neurons allow at most 99 each.
    // The parser refuses --neurons 0, so the subtraction can't wrap.
    if (!files && o.Model == "random" && o.InDegree > o.Neurons - 1)
        return "--in-degree '" + std::to_string(o.InDegree) + "': above --neurons - 1 (" + std::to_string(o.Neurons - 1)
               + ")";
    // Compares two yes-or-no values, so it fires when exactly one of the options was given.
    if ((o.RecordV || o.RecordU) != !o.Of.empty())
        return "--record and --of go together";
    if ((o.RecordV || o.RecordU) && o.Out.empty())
        return "--record needs --out FILE.h5";
    // When the network comes from files, its number of neurons isn't known at this point, so the
    // --of numbers can be checked only for a model.
    if (!files)
        for (std::uint32_t n : o.Of)
            if (n >= o.Neurons)
                return "--of: neuron " + std::to_string(n) + " is not below --neurons (" + std::to_string(o.Neurons)
                       + ")";
    // The limit is on the part drawn, not on the whole run: a run of 20000000 ms passes with
    // --raster-from 15000000, which leaves 5000000.
    if (!o.Raster.empty() && o.Duration - o.RasterFrom > net::RasterMaxSteps)
        return "--raster draws up to " + std::to_string(net::RasterMaxSteps) + " ms; from --raster-from to --duration is "
               + std::to_string(o.Duration - o.RasterFrom) + " (see --raster-from)";
    // hardware_concurrency may return 0 when the count is unknown, hence at least 1. JobsGiven
    // stays false here, so a filled-in count can still be told from one the user chose.
    if (o.Jobs == 0)
        o.Jobs = std::max(1u, std::thread::hardware_concurrency());
    return "";
}
