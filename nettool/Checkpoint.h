#pragma once
// A run's checkpoint: the engine's state between two steps, where the output
// file stands, and what the pictures have gathered, with what identifies the
// run it belongs to. Written beside its final name and renamed into place
// only once complete and on disk; read back whole and checked, so that a
// file of another run, another version or cut short is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "net/Engine.h"
#include "net/Plasticity.h"
#include "request/Network.h"

struct TCheckpoint {
    std::string Version;      // the program's
    std::string Run;          // the options that fix the run's output
    std::uint64_t Network = 0; // the network's fingerprint
    net::TState State;
    // The output file: its partial name and how many rows of each of its
    // growing datasets belong to the steps before State.Step.
    std::string Partial;
    std::vector<std::uint64_t> Rows;
    net::TPlasticityRecord Record;
    std::uint64_t Pending = 0; // spikes since the last weight update
};

// What fixes a run's output, written out: a checkpoint's run must match it,
// so the words stay as they are for checkpoints of earlier releases.
std::string RunIdentity(const zandor::TNetRequest& run);

// A fingerprint of everything that makes the network what it is.
std::uint64_t NetworkFingerprint(const net::TNetwork& network);

// "" or the one line that says why not; `path` is left as it was on failure.
std::string WriteCheckpoint(const std::string& path, const TCheckpoint& checkpoint);
std::string ReadCheckpoint(const std::string& path, TCheckpoint& checkpoint);

// Drops `path.part-PID` + `suffix` files of processes that are gone: what a
// run killed while writing a checkpoint, or its output from a spool, left.
// Nothing needs them; a spool (no suffix) is never dropped here.
void DropStaleParts(const std::string& path, const std::string& suffix);
