#include "nettool/Options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "net/Network.h"

namespace {

constexpr std::uint64_t MaxDuration = 100'000'000'000ull; // ms: three years
constexpr std::uint64_t MaxJobs = 1024;

// clang-format off
const std::vector<TOptionRow> Table = {
    {"model",     "NAME",   "izh2003 or random",        "izh2003", "the network: the 2003 paper's (all-to-all), or a fixed in-degree"},
    {"neurons",   "N",      "1 to 4294967295",          "1000",    "neurons, 80% excitatory; izh2003 scales its weights by 1000/N"},
    {"in-degree", "K",      "0 to N-1",                 "100",     "random: synapses into each neuron, from distinct others; weights scaled by 1000/K"},
    {"max-delay", "D",      "1 to 10000",               "1",       "random: delays drawn uniformly from 1 to D ms"},
    {"seed",      "S",      "0 to 18446744073709551615","1",       "fixes the cells, the synapses and the noise"},
    {"duration",  "MS",     "1 to 100000000000",        "1000",    "simulated time in whole ms (steps of 1 ms)"},
    {"jobs",      "N",      "1 to 1024",                "all cores","threads; the same spikes for any N"},
    {"cells",     "FILE",   "CSV",                      "",        "cells from a CSV file: a,b,c,d and optional v0,u0,sigma,current"},
    {"edges",     "FILE",   "CSV",                      "",        "synapses from a CSV file: pre,post,weight and optional delay_ms (needs --cells)"},
    {"out",       "FILE.h5","",                         "",        "write HDF5 to FILE.h5 instead of CSV to standard output"},
    {"record",    "LIST",   "v, u or v,u",              "",        "also store these variables of the --of neurons, every ms (needs --out)"},
    {"of",        "LIST",   "neuron numbers",           "",        "the neurons --record stores, comma-separated, at most 1000"},
    {"no-header", nullptr,  "",                         "",        "no t_ms,neuron header row"},
    {"no-progress",nullptr, "",                         "",        "no progress line on a terminal's standard error"},
    {"help",      nullptr,  "",                         "",        "show this help and exit (also -h)"},
    {"version",   nullptr,  "",                         "",        "show the version and exit"},
};
// clang-format on

std::string Quote(const std::string& text)
{
    std::string q;
    for (char ch : text.substr(0, 60))
        q += (unsigned char)ch < 32 ? '?' : ch;
    return "'" + q + (text.size() > 60 ? "...'" : "'");
}

bool ParseWhole(const std::string& text, std::uint64_t from, std::uint64_t to, std::uint64_t& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty() && value >= from && value <= to;
}

} // namespace

const std::vector<TOptionRow>& NetOptionTable() { return Table; }

std::string NetHelp()
{
    std::string h =
        "Usage: zandor-net [OPTION]...\n"
        "Simulates a network of Izhikevich's simple model in steps of 1 ms and writes\n"
        "its spikes as CSV (t_ms,neuron, sorted by time then neuron) to standard output.\n\n";
    for (const TOptionRow& row : Table) {
        std::string left = std::string("  --") + row.Name + (row.Value ? std::string(" ") + row.Value : "");
        left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
        h += left + row.Help;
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
         "Exit status: 0 done, 1 a write failed, 2 bad command line or input, 130 interrupted.\n";
    return h;
}

std::string ParseNetOptions(const std::vector<std::string>& args, TNetOptions& o)
{
    std::vector<option> longs;
    for (std::size_t i = 0; i < Table.size(); ++i)
        longs.push_back({Table[i].Name, Table[i].Value ? required_argument : no_argument, nullptr, int(256 + i)});
    longs.push_back({"help", no_argument, nullptr, 'h'});
    longs.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> storage{"zandor-net"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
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
        if (id == 'h') {
            o.Help = true;
            continue;
        }
        const std::string name = Table[std::size_t(id - 256)].Name;
        const std::string value = optarg ? optarg : "";
        const std::string said = "--" + name + " " + Quote(value) + ": ";
        std::uint64_t whole = 0;
        if (name == "model") {
            if (value != "izh2003" && value != "random")
                return said + "not izh2003 or random";
            o.Model = value;
            o.ModelGiven = true;
        } else if (name == "neurons") {
            if (!ParseWhole(value, 1, net::MaxNeurons, o.Neurons))
                return said + "outside 1 to 4294967295";
            o.NeuronsGiven = true;
        } else if (name == "in-degree") {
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
        } else if (name == "cells" || name == "edges" || name == "out") {
            if (value.empty())
                return said + "empty file name";
            (name == "cells" ? o.Cells : name == "edges" ? o.Edges : o.Out) = value;
        } else if (name == "record") {
            o.RecordV = o.RecordU = false;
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
                if (!ParseWhole(value.substr(at, comma - at), 0, net::MaxNeurons - 1, whole) || o.Of.size() >= 1000)
                    return said + "not up to 1000 neuron numbers separated by commas";
                o.Of.push_back(std::uint32_t(whole));
                at = comma + 1;
            }
        } else if (name == "no-header") {
            o.NoHeader = true;
        } else if (name == "no-progress") {
            o.Progress = false;
        } else if (name == "help") {
            o.Help = true;
        } else if (name == "version") {
            o.Version = true;
        }
    }
    if (optind < int(storage.size()))
        return "unexpected argument " + Quote(storage[std::size_t(optind)]);
    if (o.Help || o.Version)
        return "";

    // Rules that combine options.
    const bool files = !o.Cells.empty() || !o.Edges.empty();
    if (files && (o.ModelGiven || o.NeuronsGiven || o.InDegreeGiven || o.MaxDelayGiven))
        return "--cells and --edges give the whole network: drop --model, --neurons, --in-degree and --max-delay";
    if (!o.Edges.empty() && o.Cells.empty())
        return "--edges needs --cells";
    if (!files && o.Model == "izh2003" && (o.InDegreeGiven || o.MaxDelayGiven))
        return "--in-degree and --max-delay are for --model random";
    if (!files && o.Model == "random" && o.InDegree > o.Neurons - 1)
        return "--in-degree '" + std::to_string(o.InDegree) + "': above --neurons - 1 (" + std::to_string(o.Neurons - 1)
               + ")";
    if ((o.RecordV || o.RecordU) != !o.Of.empty())
        return "--record and --of go together";
    if ((o.RecordV || o.RecordU) && o.Out.empty())
        return "--record needs --out FILE.h5";
    if (!files)
        for (std::uint32_t n : o.Of)
            if (n >= o.Neurons)
                return "--of: neuron " + std::to_string(n) + " is not below --neurons (" + std::to_string(o.Neurons)
                       + ")";
    if (o.Jobs == 0)
        o.Jobs = std::max(1u, std::thread::hardware_concurrency());
    return "";
}
