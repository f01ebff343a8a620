#pragma once
// Where the spikes go: CSV on a stream, or an HDF5 file written beside its
// final name and renamed into place only once complete.
#include <cstdint>
#include <cstdio>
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
    virtual std::string Error() const = 0;
};

std::unique_ptr<TSpikeWriter> MakeCsvWriter(std::FILE* out, bool header);

struct THdf5Attributes {
    std::string Model, Version, CommandLine;
    std::uint64_t Seed = 0, Neurons = 0, Synapses = 0, Duration = 0;
    std::vector<std::uint32_t> Recorded;
    bool RecordV = false, RecordU = false;
};

std::unique_ptr<TSpikeWriter> MakeHdf5Writer(const std::string& path, const THdf5Attributes& attributes);
