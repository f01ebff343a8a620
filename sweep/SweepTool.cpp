#include "sweep/SweepTool.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "model/Neuron.h"

const char* const SweepUsage =
    "usage: zandor-sweep [--current PA] [--window MIN,MAX] [--sweeps N]\n"
    "Runs the neuron from its initial state and writes one CSV row per 1 ms cycle.\n"
    "  --current PA      injected current inside the window, 1e-06 to 70 (default 70)\n"
    "  --window MIN,MAX  stimulus window in ms, 1 <= MIN <= MAX <= 1000 (default 1,1000)\n"
    "  --sweeps N        number of 1000 ms sweeps, 1 to 1000 (default 1)\n"
    "  --help            show this text\n";

namespace {

// The current slider's range.
constexpr float CurrentFrom = 1e-6f;
constexpr float CurrentTo = 70.0f;

template <typename N>
bool ParseWhole(const std::string& text, N& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string Bad(const std::string& option, const std::string& value, const char* why)
{
    return "zandor-sweep: " + option + " '" + value + "': " + why;
}

std::string ParseCurrent(const std::string& text, TSweepOptions& o)
{
    double value;
    if (!ParseWhole(text, value))
        return Bad("--current", text, "not a number");
    if (!(value >= double(CurrentFrom) && value <= double(CurrentTo)))
        return Bad("--current", text, "outside 1e-06 to 70 pA");
    o.Current = float(value);
    return {};
}

std::string ParseWindow(const std::string& text, TSweepOptions& o)
{
    const auto comma = text.find(',');
    int lo, hi;
    if (comma == std::string::npos || !ParseWhole(text.substr(0, comma), lo) || !ParseWhole(text.substr(comma + 1), hi))
        return Bad("--window", text, "expected MIN,MAX as whole milliseconds");
    if (lo < 1 || hi > 1000 || lo > hi)
        return Bad("--window", text, "needs 1 <= MIN <= MAX <= 1000");
    o.WindowMin = lo;
    o.WindowMax = hi;
    return {};
}

std::string ParseSweeps(const std::string& text, TSweepOptions& o)
{
    int n;
    if (!ParseWhole(text, n))
        return Bad("--sweeps", text, "not a whole number");
    if (n < 1 || n > 1000)
        return Bad("--sweeps", text, "outside 1 to 1000");
    o.Sweeps = n;
    return {};
}

// Counts the sweeps; draws nothing.
class TSweepCounter final : public TSimChart {
public:
    int Clears = 0;
    void SetDataColor(TColor) override {}
    void SetLineWidth(int) override {}
    void MoveTo(double, double) override {}
    void DrawTo(double, double) override {}
    void ClearGraf() override { ++Clears; }
    void ShowGraf() override {}
};

} // namespace

std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        const auto eq = name.find('=');
        const bool inlineValue = name.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" && !inlineValue) {
            options.Help = true;
            continue;
        }
        if (name != "--current" && name != "--window" && name != "--sweeps")
            return "zandor-sweep: unknown option '" + args[i] + "' (see --help)";
        if (!inlineValue) {
            if (i + 1 >= args.size())
                return "zandor-sweep: " + name + " needs a value";
            value = args[++i];
        }
        std::string error = name == "--current" ? ParseCurrent(value, options)
                            : name == "--window" ? ParseWindow(value, options)
                                                 : ParseSweeps(value, options);
        if (!error.empty())
            return error;
    }
    return {};
}

void WriteSweepCsv(const TSweepOptions& options, std::ostream& out)
{
    TNeuronModel model;
    model.Init();
    TSweepCounter chart;
    out << "sweep,DataCnt,I,level,LastV,NextV,NextU,reset\n";
    char line[256];
    while (chart.Clears < options.Sweeps) {
        const int sweep = chart.Clears + 1;
        const TCycleRecord r = model.Cycle(options.Current, options.WindowMin, options.WindowMax, chart);
        // 9 significant digits read back to the same single.
        std::snprintf(line, sizeof line, "%d,%.17g,%.9g,%.9g,%.9g,%.9g,%.9g,%d\n", sweep, r.DataCnt, double(r.I),
                      double(r.Level), double(r.LastV), double(r.NextV), double(r.NextU), r.Reset ? 1 : 0);
        out << line;
    }
}

int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TSweepOptions options;
    const std::string error = ParseSweepOptions(args, options);
    if (!error.empty()) {
        err << error << '\n';
        return 2;
    }
    if (options.Help) {
        out << SweepUsage;
        return 0;
    }
    WriteSweepCsv(options, out);
    out.flush();
    return out ? 0 : 1;
}
