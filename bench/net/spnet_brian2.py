"""The peer for bench_NetBench's spnet line: Izhikevich's 2006
polychronization network (1000 neurons, 100 synapses each, axonal delays of
1..20 ms, STDP on the excitatory synapses, weights updated once per second) in
Brian2's C++ standalone mode (Debian's python3-brian), one thread, dt = 1 ms,
with the engine's step: spikes at v >= 30 and their reset, this step's
weights, two 0.5 ms half-steps of v, then u from the new v.

Prints one line,
  "seconds: S spikes: K mean_weight: W"
S the simulation's own run time without code generation and compilation, K
the spikes of the whole run, W the mean excitatory (plastic) weight after the
update that ends the last second.

usage: spnet_brian2.py DURATION_S [SEED] [DIRECTORY]
DIRECTORY: where the standalone project is built and kept, with spnet.npz
(the spikes and the final excitatory weights) beside it; without it a
temporary one, removed at the end.
"""
import os
import shutil
import sys
import tempfile

import numpy as np
from brian2 import (NeuronGroup, SpikeMonitor, Synapses, TimedArray, defaultclock, device, ms, prefs, run, second,
                    set_device, seed)

duration = int(sys.argv[1])
rng_seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
keep = len(sys.argv) > 3
build = os.path.abspath(sys.argv[3]) if keep else tempfile.mkdtemp(prefix="brian2-spnet-")
set_device("cpp_standalone", directory=build)
prefs.devices.cpp_standalone.openmp_threads = 0  # one thread
seed(rng_seed)
rng = np.random.default_rng(rng_seed)
defaultclock.dt = 1 * ms

N, NE, M, D = 1000, 800, 100, 20
NI = N - NE
steps = duration * 1000

# Neurons. Q is the depression trace (0.12 on a spike, x0.95 each ms). The
# reset is moved before the synapses so that an arriving spike sees the trace
# its target's spike set at this step, as in the paper's listing.
g = NeuronGroup(N, """a : 1 (constant)
d : 1 (constant)
v : 1
u : 1
Isyn : 1
Q : 1""", threshold="v >= 30", reset="v = -65\nu += d\nQ = 0.12")
g.resetter["spike"].when = "after_thresholds"
g.a = np.where(np.arange(N) < NE, 0.02, 0.1)
g.d = np.where(np.arange(N) < NE, 8.0, 2.0)
g.v = -65
g.u = 0.2 * -65
# The thalamic input: one neuron drawn per step gets 20.
thalamus = TimedArray(rng.integers(0, N, steps).astype(float), dt=1 * ms)
# Brian's schedule runs thresholds, reset, synapses before "end": the update
# there sees this step's weights and input, as the paper's listing.
g.run_regularly("""I = Isyn + 20 * int(abs(thalamus(t) - i) < 0.5)
v = v + 0.5 * ((0.04 * v + 5) * v + 140 - u + I)
v = v + 0.5 * ((0.04 * v + 5) * v + 140 - u + I)
u = u + a * (0.2 * v - u)
Isyn = 0
Q = 0.95 * Q""", when="end")

# Connections as in the paper: each neuron M distinct targets, not itself;
# excitatory ones to any neuron, inhibitory ones to excitatory neurons only.
exc_post = rng.random((NE, N - 1)).argsort(axis=1)[:, :M]
exc_post = exc_post + (exc_post >= np.arange(NE)[:, None])  # skip the neuron itself
inh_post = rng.random((NI, NE)).argsort(axis=1)[:, :M]
# Excitatory delays: the k-th synapse of a neuron has delay k // 5 + 1 ms, 5 at
# each of 1..20; inhibitory ones 1 ms. A spike at step t with delay d arrives
# at step t + d - 1, Brian's synaptic delay d - 1 (0: the same step).
exc_delay = np.tile(np.arange(M) // (M // D) + 1, NE)

# The plastic synapses. The potentiation trace (0.1 on a spike, x0.95 each ms)
# is set, not summed, so its value at any step depends only on the neuron's
# last spike. A neuron firing at step t takes the trace of each source as it
# was at t - delay: 0.1 * 0.95^(t - delay - s), s the source's last spike at or
# before t - delay. That spike reached this synapse at a = s + delay - 1 <= t - 1,
# and later ones at t or after: it is the synapse's last arrival before step t,
# and the trace seen from the synapse's end is 0.1 * 0.95^(t - 1 - a). Since
# Brian delays on_pre only, the synapse keeps its last arrival step (on_pre),
# and on_post runs before on_pre within a step so that it sees the last
# arrival before this step. The depression reads the target's own trace Q,
# already set by this step's spikes.
exc = Synapses(g, g, """w : 1
acc : 1
arrived : integer""", on_pre="""Isyn_post += w
acc -= Q_post
arrived = t_in_timesteps""", on_post="acc += 0.1 * 0.95 ** (t_in_timesteps - 1 - arrived)")
exc.connect(i=np.repeat(np.arange(NE), M), j=exc_post.ravel())
exc.delay = (exc_delay - 1) * ms
exc.w = 6
exc.arrived = -(2**30)  # no spike yet: a trace of 0
exc.post.order = -2  # before the pre pathway's -1
# Once per second, at the start of steps 1000, 2000, ...: not at 0 (the first
# update ends the first second); the update ending the last second is done
# below on the final values, without a further step.
exc.run_regularly("""end_of_second = int(t > 0.5 * second)
w = clip(w + end_of_second * (0.01 + acc), 0, 10)
acc = acc * (1 - end_of_second) + 0.9 * acc * end_of_second""", dt=1 * second, when="start")

inh = Synapses(g, g, "w : 1 (constant)", on_pre="Isyn_post += w")
inh.connect(i=np.repeat(np.arange(NE, N), M), j=inh_post.ravel())
inh.w = -5

spikes = SpikeMonitor(g)
run(duration * second)
w = np.clip(exc.w[:] + 0.01 + exc.acc[:], 0, 10)
print("seconds: %.6f spikes: %d mean_weight: %.6f" % (device._last_run_time, spikes.num_spikes, w.mean()))
if keep:
    np.savez(os.path.join(build, "spnet.npz"), i=spikes.i[:], t_ms=np.round(spikes.t / ms).astype(np.int64), w=w)
else:
    shutil.rmtree(build, ignore_errors=True)
