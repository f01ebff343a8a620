"""The peer for bench_NetBench: the same networks in Brian2 (Debian's
python3-brian), with the same step (spikes at v >= 30, reset, this step's
weights, two 0.5 ms half-steps of v, then u from the new v). Prints
"seconds: S", the simulation's own run time without code generation and
compilation.

usage: net_brian2.py izh2003|random NEURONS IN_DEGREE DURATION_MS [standalone|cython]
"""
import os
import sys
import tempfile

import numpy as np
from brian2 import (NeuronGroup, Synapses, defaultclock, device, ms, prefs, run, set_device, seed)

model, n, k, duration = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
target = sys.argv[5] if len(sys.argv) > 5 else "standalone"
build = tempfile.mkdtemp(prefix="brian2-net-")
if target == "standalone":
    set_device("cpp_standalone", directory=build)
else:
    prefs.codegen.target = "cython"
seed(1)
defaultclock.dt = 1 * ms
ne = n * 4 // 5
rng = np.random.default_rng(1)
r = rng.random(n)
g = NeuronGroup(n, """a : 1
b : 1
c : 1
d : 1
sigma : 1
v : 1
u : 1
Isyn : 1""", threshold="v >= 30", reset="v = c\nu += d", method="euler")
# Brian's schedule runs thresholds, synapses and resets before "end": the
# update there sees this step's weights, as the paper's listing.
g.run_regularly("""Itot = sigma * randn() + Isyn
v = v + 0.5 * (0.04 * v**2 + 5 * v + 140 - u + Itot)
v = v + 0.5 * (0.04 * v**2 + 5 * v + 140 - u + Itot)
u = u + a * (b * v - u)
Isyn = 0""", when="end")
exc = np.arange(n) < ne
g.a = np.where(exc, 0.02, 0.02 + 0.08 * r)
g.b = np.where(exc, 0.2, 0.25 - 0.05 * r)
g.c = np.where(exc, -65 + 15 * r**2, -65)
g.d = np.where(exc, 8 - 6 * r**2, 2)
g.sigma = np.where(exc, 5.0, 2.0)
g.v = -65
g.u = g.b[:] * -65
s = Synapses(g, g, "w : 1", on_pre="Isyn_post += w")
if model == "izh2003":
    s.connect()
    scale = 1000.0 / n
else:
    post = np.repeat(np.arange(n), k)
    pre = np.concatenate([(lambda c: c + (c >= j))(rng.choice(n - 1, k, replace=False)) for j in range(n)])
    s.connect(i=pre, j=post)
    scale = 1000.0 / k
s.w = "rand() * (0.5 * int(i < %d) - int(i >= %d)) * %r" % (ne, ne, scale)
if target == "standalone":
    run(duration * ms)
    print("seconds: %.6f" % device._last_run_time)
else:
    import time
    run(1 * ms)  # compiles
    t0 = time.perf_counter()
    run(duration * ms)
    print("seconds: %.6f" % (time.perf_counter() - t0))
