#pragma once
// Where the spikes go: CSV on a stream, or an HDF5 file written beside its
// final name and renamed into place only once complete.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TSpikeWriter {
public:
    virtual ~TSpikeWriter() = default;
    virtual bool Add(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
                     std::span<const double> u) = 0;
    // True when everything is written (and, for a file, in place).
    virtual bool Finish() = 0;
    // Drops a file not finished.
    virtual void Abandon() {}
    // The file being written beside the final name, if any.
    virtual std::string Partial() const { return {}; }
    virtual std::string Error() const = 0;
    // False once anything failed, from the start on.
    virtual bool Good() const { return true; }

    // A plastic run's extras (a file only): the synapses once, then after
    // each weight update the mean plastic weight and the period's spikes, the
    // plastic weights at the snapshots, and every weight at the end.
    virtual bool Synapses(std::span<const std::uint32_t> pre, std::span<const std::uint32_t> post,
                          std::span<const std::uint16_t> delay, std::span<const std::uint8_t> plastic)
    {
        (void)pre, (void)post, (void)delay, (void)plastic;
        return true;
    }
    virtual bool Update(std::uint64_t step, double meanWeight, std::uint64_t spikes)
    {
        (void)step, (void)meanWeight, (void)spikes;
        return true;
    }
    virtual bool Snapshot(std::uint64_t step, std::span<const double> plasticWeights)
    {
        (void)step, (void)plasticWeights;
        return true;
    }
    virtual bool FinalWeights(std::span<const double> weights)
    {
        (void)weights;
        return true;
    }
    // For a checkpoint: everything so far on disk, and the rows of each
    // growing dataset. False: the writer cannot go on from a checkpoint.
    virtual bool Checkpoint(std::vector<std::uint64_t>& rows)
    {
        (void)rows;
        return false;
    }
    // Ends the run without finishing: the partial file stays for a resume.
    virtual void Keep() {}
    // Hands on each spike written so far, in order (a resumed file only).
    virtual bool SpikesSoFar(const std::function<void(std::uint64_t step, std::uint32_t neuron)>& take)
    {
        (void)take;
        return false;
    }
};

std::unique_ptr<TSpikeWriter> MakeCsvWriter(std::FILE* out, bool header);

struct THdf5Attributes {
    std::string Model, Version, CommandLine;
    std::uint64_t Seed = 0, Neurons = 0, Synapses = 0, Duration = 0;
    std::vector<std::uint32_t> Recorded;
    bool RecordV = false, RecordU = false;
    std::uint64_t PlasticSynapses = 0; // the snapshots' columns; 0: not a plastic run
};

// A run that checkpoints writes a spool, only ever appended to, as its partial
// file, and makes the HDF5 file from it at the end.
std::unique_ptr<TSpikeWriter> MakeHdf5Writer(const std::string& path, const THdf5Attributes& attributes,
                                             bool checkpoints = false);
// Goes on writing the spool `partial` as a checkpoint left it: cut back to
// its length there (`rows`).
std::unique_ptr<TSpikeWriter> ResumeHdf5Writer(const std::string& path, const std::string& partial,
                                               const THdf5Attributes& attributes,
                                               const std::vector<std::uint64_t>& rows);
