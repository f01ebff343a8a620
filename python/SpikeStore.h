#pragma once
// A network run's spikes, kept as the engine hands them over. That happens
// inside its step, where nothing may throw: the store grows only while the
// memory holds it, and else refuses the step, so that the run stops and the
// call raises MemoryError after it. A long run's spikes have no size known
// beforehand.
#include <pybind11/numpy.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace py = pybind11;

namespace zandor::module {

class TSpikeStore {
public:
    // sharing: the processes of this machine that each keep the whole run.
    explicit TSpikeStore(unsigned sharing) : Sharing(sharing) {}
    // False, keeping none of them, where the step's spikes no longer fit,
    // and for every step after.
    bool Add(std::uint64_t step, std::span<const std::uint32_t> spikes) noexcept;
    std::uint64_t Count() const { return Times.size(); }
    bool Full() const { return Needed != 0; }
    // Why the run stopped, when Full.
    std::string Why() const;
    // The t_ms and neuron arrays, handed their memory rather than a copy.
    py::array_t<std::int64_t> TakeTimes();
    py::array_t<std::uint32_t> TakeNeurons();

private:
    bool Grow(std::size_t count) noexcept;
    unsigned Sharing;
    std::vector<std::int64_t> Times;
    std::vector<std::uint32_t> Neurons;
    std::uint64_t FullAt = 0, Needed = 0, Free = 0;
};

} // namespace zandor::module
