#include "python/SpikeStore.h"

#include <algorithm>

#include "python/Arrays.h"
#include "python/Memory.h"

namespace zandor::module {

namespace {

constexpr std::uint64_t SpikeBytes = sizeof(std::int64_t) + sizeof(std::uint32_t);

} // namespace

bool TSpikeStore::Add(std::uint64_t step, std::span<const std::uint32_t> spikes) noexcept
{
    // Once full, full: spread over processes, steps still come until the
    // others hear of it.
    if (Full())
        return false;
    const std::size_t count = Times.size() + spikes.size();
    if (count > Times.capacity() || count > Neurons.capacity()) {
        if (!Grow(count)) {
            FullAt = step;
            return false;
        }
    }
    for (std::uint32_t n : spikes) {
        Times.push_back(std::int64_t(step));
        Neurons.push_back(n);
    }
    return true;
}

bool TSpikeStore::Grow(std::size_t count) noexcept
{
    Needed = std::uint64_t(count) * SpikeBytes;
    try {
        const std::uint64_t held = std::uint64_t(Times.capacity()) * SpikeBytes;
        const std::uint64_t free = FreeBytes(Sharing);
        // Doubling keeps the copies few; nearer the limit, smaller steps
        // still fit. The old arrays are held while they are copied.
        for (const double factor : {2.0, 1.5, 1.25, 1.0}) {
            const std::size_t grown =
                std::max({count, std::size_t(double(Times.capacity()) * factor), std::size_t(4096)});
            Needed = held + std::uint64_t(grown) * SpikeBytes;
            if (Needed > free)
                continue;
            Times.reserve(grown);
            Neurons.reserve(grown);
            Needed = 0;
            return true;
        }
        Free = free;
    } catch (...) {
        // std::bad_alloc: no address space left, whatever the counts said.
        Free = 0;
    }
    return false;
}

std::string TSpikeStore::Why() const
{
    return "the spikes up to step " + std::to_string(FullAt) + " need " + std::to_string(Needed)
           + " bytes while their arrays grow"
           + (Free ? "; " + std::to_string(Free) + " are available" : ", more than is available")
           + ": run for a shorter duration";
}

py::array_t<std::int64_t> TSpikeStore::TakeTimes() { return Array(std::move(Times)); }

py::array_t<std::uint32_t> TSpikeStore::TakeNeurons() { return Array(std::move(Neurons)); }

} // namespace zandor::module
