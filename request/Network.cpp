#include "request/Network.h"

#include "net/Rhythm.h"
#include "net/Spnet.h"

namespace zandor {

TError CheckNetwork(const TNetRequest& n)
{
    const auto& g = n.Given;
    const bool files = n.Files(), record = n.RecordV || n.RecordU;
    const std::string neurons = std::to_string(n.Neurons);
    if (files && (g.Model || g.Neurons || g.InDegree || g.MaxDelay))
        return RuleError(
            "{cells} and {edges} give the whole network: drop {model}, {neurons}, {in-degree} and {max-delay}");
    if (!n.Edges.empty() && n.Cells.empty())
        return RuleError("{edges} needs {cells}");
    if (!files && n.Model != "random" && (g.InDegree || g.MaxDelay))
        return RuleError("{in-degree} and {max-delay} are for {model=random}");
    if (!files && n.Model == "spnet" && n.Neurons < net::SpnetMinNeurons)
        return FieldError("neurons", neurons, "spnet needs " + std::to_string(net::SpnetMinNeurons) + " or more");
    if (!n.Plastic() && !g.Learning.empty())
        return RuleError("{" + g.Learning + "} is for learning synapses: add {stdp=True}");
    if (n.SnapshotEvery && n.Out.empty() && !n.InMemory)
        return RuleError("{snapshot-every} needs {out} FILE.h5");
    if (n.SnapshotEvery && n.SnapshotEvery * 1000 % n.Rule.Every != 0)
        return FieldError("snapshot-every", std::to_string(n.SnapshotEvery),
                          "not a whole number of {stdp-every} periods (" + std::to_string(n.Rule.Every) + " ms)");
    if ((!n.Checkpoint.empty() || !n.Resume.empty()) && n.Out.empty())
        return RuleError("{checkpoint} and {resume} need {out} FILE.h5");
    if (n.CheckpointEvery > 0 && n.Checkpoint.empty())
        return RuleError("{checkpoint-every} needs {checkpoint} FILE");
    if (n.RasterFrom && n.Raster.empty())
        return RuleError("{raster-from} needs {raster}");
    if (!n.Raster.empty() && n.RasterFrom >= n.Duration)
        return RuleError("{raster-from=" + std::to_string(n.RasterFrom)
                         + "}: not before the end ({duration=" + std::to_string(n.Duration) + "})");
    if (!files && n.Model == "random" && n.InDegree > n.Neurons - 1)
        return FieldError("in-degree", std::to_string(n.InDegree),
                          "above {neurons} - 1 (" + std::to_string(n.Neurons - 1) + ")");
    if (record != !n.Of.empty())
        return RuleError("{record} and {of} go together");
    if (record && n.Out.empty() && !n.InMemory)
        return RuleError("{record} needs {out} FILE.h5");
    if (!files)
        for (const std::uint32_t of : n.Of)
            if (of >= n.Neurons)
                return RuleError("{of}: neuron " + std::to_string(of) + " is not below {neurons} (" + neurons + ")");
    if (!n.Raster.empty() && n.Duration - n.RasterFrom > net::RasterMaxSteps)
        return RuleError("{raster} draws up to " + std::to_string(net::RasterMaxSteps)
                         + " ms; from {raster-from} to {duration} is " + std::to_string(n.Duration - n.RasterFrom)
                         + " (see {raster-from})");
    return {};
}

} // namespace zandor
