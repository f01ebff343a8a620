/*
 * Refuses network options that do not fit together. CheckNetwork goes through its rules in order
 * and returns the first one broken, with the fields in braces for the front end to spell; the
 * request itself is not changed. The Given flags tell what the user set from what is a default,
 * which decides both whether some rules apply and which field is blamed. SameFile closes the list
 * by comparing the file names pairwise.
 */
#include "request/Network.h"

#include <filesystem>
#include <string_view>

#include "net/Rhythm.h"
#include "net/Spnet.h"

namespace zandor {

namespace {

// A name as the file it stands for, worked out from the text and the
// working folder alone: every process of a run comes to the same verdict
// without asking its own disk.
std::filesystem::path FileOf(const std::string& name)
{
    std::error_code ec;
    // With the error_code, a failure is reported rather than thrown, and the name is then
    // normalised as it was given. "a/./x.h5" and "a/b/../x.h5" both come out as a/x.h5 under the
    // working folder; symbolic links are not followed.
    const std::filesystem::path whole = std::filesystem::absolute(name, ec);
    return (ec ? std::filesystem::path(name) : whole).lexically_normal();
}

// An output under the name of another output, or of a file the run reads.
TError SameFile(const TNetRequest& n)
{
    // The inputs stand before the outputs, so that each output is compared with all of them and
    // with the outputs listed above it. Name is a reference into n, not a copy.
    const struct {
        std::string_view Field;
        const std::string& Name;
        bool Output;
    } files[] = {{"cells", n.Cells, false},         {"edges", n.Edges, false},
                 {"resume", n.Resume, false},       {"out", n.Out, true},
                 {"raster", n.Raster, true},        {"weights", n.Weights, true},
                 {"checkpoint", n.Checkpoint, true}};
    // Only outputs are taken as the later file, so two inputs may share a name. If out and raster
    // are both x.h5, the error falls on raster and names out.
    for (const auto& later : files) {
        if (!later.Output || later.Name.empty())
            continue;
        for (const auto& earlier : files) {
            if (&earlier == &later)
                break;
            // Going on from the checkpoint the run keeps writing is what both are for.
            if (earlier.Name.empty() || (earlier.Field == "resume" && later.Field == "checkpoint")
                || FileOf(earlier.Name) != FileOf(later.Name))
                continue;
            std::string other = "{";
            other.append(earlier.Field).append("}");
            return FieldError(later.Field, later.Name,
                              earlier.Output ? "the same file as " + other + "; give each output its own name"
                                             : "the same file as " + other + ", which the run reads");
        }
    }
    return {};
}

} // namespace

TError CheckNetwork(const TNetRequest& n)
{
    const auto& g = n.Given;
    const bool files = n.Files(), record = n.RecordV || n.RecordU;
    const std::string neurons = std::to_string(n.Neurons);
    // Asks Given rather than the values, since a default left in place is no conflict with the
    // files.
    if (files && (g.Model || g.Neurons || g.InDegree || g.MaxDelay))
        return RuleError(
            "{cells} and {edges} give the whole network: drop {model}, {neurons}, {in-degree} and {max-delay}");
    if (!n.Edges.empty() && n.Cells.empty())
        return RuleError("{edges} needs {cells}");
    if (!files && n.Model != "random" && (g.InDegree || g.MaxDelay))
        return RuleError("{in-degree} and {max-delay} are for {model=random}");
    if (!files && n.Model == "spnet" && n.Neurons < net::SpnetMinNeurons)
        return FieldError("neurons", neurons, "spnet needs " + std::to_string(net::SpnetMinNeurons) + " or more");
    // Learning holds a field's name rather than a flag, so the reason can quote the very option
    // that was given.
    if (!n.Plastic() && !g.Learning.empty())
        return RuleError("{" + g.Learning + "} is for learning synapses: add {stdp=True}");
    // InMemory lifts the need for an output file here and for recording, but not for the
    // checkpoint rule below.
    if (n.SnapshotEvery && n.Out.empty() && !n.InMemory)
        return RuleError("{snapshot-every} needs {out} FILE.h5");
    // The factor 1000 brings SnapshotEvery to the ms of Every. With Every at 300, a value of 1
    // leaves 1000 % 300 = 100 and is refused, while 3 leaves 0 and passes.
    if (n.SnapshotEvery && n.SnapshotEvery * 1000 % n.Rule.Every != 0)
        return FieldError("snapshot-every", std::to_string(n.SnapshotEvery),
                          "not a whole number of {stdp-every} periods (" + std::to_string(n.Rule.Every) + " ms)");
    if ((!n.Checkpoint.empty() || !n.Resume.empty()) && n.Out.empty())
        return RuleError("{checkpoint} and {resume} need {out} FILE.h5");
    if (n.CheckpointEvery > 0 && n.Checkpoint.empty())
        return RuleError("{checkpoint-every} needs {checkpoint} FILE");
    if (n.RasterFrom && n.Raster.empty())
        return RuleError("{raster-from} needs {raster}");
    // A default is named as one, never as if the user had typed it.
    const std::string duration = std::to_string(n.Duration);
    if (!n.Raster.empty() && n.RasterFrom >= n.Duration)
        return RuleError(
            "{raster-from=" + std::to_string(n.RasterFrom) + "}: not before the end ("
            + (g.Duration ? "{duration=" + duration + "}" : "the default {duration} of " + duration + " ms") + ")");
    // The same limit is tested twice to blame the right field: a default in-degree that is too
    // large is put down to neurons, one the user gave to in-degree. A default of 100 with 50
    // neurons asks for at least 101.
    if (!files && n.Model == "random" && n.InDegree > n.Neurons - 1 && !g.InDegree)
        return RuleError("{neurons=" + neurons + "}: the default {in-degree=" + std::to_string(n.InDegree)
                         + "} needs at least " + std::to_string(n.InDegree + 1)
                         + " neurons; give a smaller {in-degree}");
    if (!files && n.Model == "random" && n.InDegree > n.Neurons - 1)
        return FieldError("in-degree", std::to_string(n.InDegree),
                          "above {neurons} - 1 (" + std::to_string(n.Neurons - 1) + ")");
    // Refuses either one without the other: something to record but no neurons, or neurons but
    // nothing to record.
    if (record != !n.Of.empty())
        return RuleError("{record} and {of} go together");
    if (record && n.Out.empty() && !n.InMemory)
        return RuleError("{record} needs {out} FILE.h5");
    // With files, {neurons} was refused above, so n.Neurons does not describe the network and
    // cannot bound these numbers.
    if (!files)
        for (const std::uint32_t of : n.Of)
            if (of >= n.Neurons)
                return RuleError("{of}: neuron " + std::to_string(of) + " is not below {neurons} (" + neurons + ")");
    // RasterFrom is below Duration by now, so the difference is above 0.
    if (!n.Raster.empty() && n.Duration - n.RasterFrom > net::RasterMaxSteps)
        return RuleError("{raster} draws up to " + std::to_string(net::RasterMaxSteps)
                         + " ms; from {raster-from} to {duration} is " + std::to_string(n.Duration - n.RasterFrom)
                         + " (see {raster-from})");
    return SameFile(n);
}

} // namespace zandor
