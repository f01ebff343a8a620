"""Run on every process by mpi.sh under mpirun: zandor.network over
MPI.COMM_WORLD against the same run on this process alone, for 1 and 2
threads, learning or not; then failures on one process, which every process must raise
rather than wait (a state that stops being finite on two: the earlier); then a run
again, which finds the processes still in step."""
import os
import signal
import threading

import numpy as np
from mpi4py import MPI

import zandor

comm = MPI.COMM_WORLD
rank, size = comm.Get_rank(), comm.Get_size()
last = size - 1


def check(ok, what):
    if not ok:
        print(f"FAIL: process {rank} of {size}: {what}", flush=True)
        comm.Abort(1)


def same(name, kw):
    alone = zandor.network(**kw, jobs=1)
    check(len(alone["t_ms"]) > 100, f"{name}: only {len(alone['t_ms'])} spikes")
    # What learning adds (the synapses, updates, snapshots) is process 0's alone.
    if rank != 0:
        alone = {k: a for k, a in alone.items() if "/" not in k}
    for jobs in (1, 2):
        spread = zandor.network(**kw, jobs=jobs, comm=comm)
        check(spread.keys() == alone.keys(), f"{name}: keys {sorted(spread)}")
        for key, a in alone.items():
            b = spread[key]
            check(b.dtype == a.dtype and np.array_equal(a, b), f"{name} jobs={jobs}: {key} differs from one process")
    if rank == 0:
        print(f"ok   {name}: {len(alone['t_ms'])} spikes over {size} processes as on one, jobs 1 and 2", flush=True)


def raises(name, call, kind, own, mine):
    """call() raises kind on every process: own's message on the processes in
    mine, 'process K: ' and that message on the others (K the first of mine)."""
    try:
        call()
    except kind as e:
        want = own if rank in mine else f"process {min(mine)}: {own}"
        check(str(e).startswith(want), f"{name}: {kind.__name__} {str(e)!r}, expected {want!r}")
    else:
        check(False, f"{name}: no {kind.__name__}")
    if rank == 0:
        print(f"ok   {name}: {kind.__name__} on every process", flush=True)


# Recorded: the first neuron of each process's part too (at 200 neurons, 96
# for 2 processes, 64 and 128 for 3; at 1000, 496, and 336 and 672).
izh2003 = dict(model="izh2003", neurons=200, seed=3, duration=300, record=[199, 0, 100, 0, 96, 64, 128])
same("izh2003", izh2003)
same("random", dict(model="random", neurons=1000, in_degree=50, max_delay=20, seed=7, duration=300,
                    record=[999, 496, 17, 336, 672]))
same("spnet", dict(model="spnet", neurons=200, seed=5, duration=3000, snapshot_every=1, record=[0]))
same("random learning", dict(model="random", neurons=500, in_degree=40, max_delay=5, stdp=True, seed=2, duration=2000))

if size > 1:
    for model in ("izh2003", "spnet"):
        raises(f"a bad argument on the last process, {model}",
               lambda: zandor.network(model=model, neurons=0 if rank == last else 200, comm=comm), ValueError,
               "neurons=0:", {last})

    # Processes called differently (a duration, a seed, a table of their
    # own): every process raises, naming the first that differs, and none
    # waits for ever.
    differing = "called with other arguments or tables than process 0"
    three = {"a": [0.02] * 3, "b": [0.2] * 3, "c": [-65] * 3, "d": [8] * 3, "current": [5.0] * 3}
    for name, mine, theirs in (("duration", {}, dict(duration=200)), ("seed", {}, dict(seed=9)),
                               ("cells", dict(cells=three), dict(cells={**three, "current": [5, 5, 5.5]}))):
        kw = dict(neurons=200, duration=100) if not mine else dict(duration=100, **mine)
        if rank == last:
            kw.update(theirs)
        raises(f"the last process's own {name}", lambda: zandor.network(comm=comm, **kw), ValueError, differing,
               {last})

    # Ctrl-C on the last process only, mid-run: all stop, learning or not
    # (the weights are gathered each second: all stop at the same step).
    def interrupted(**kw):
        if rank == last:
            threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
        zandor.network(duration=10**7, comm=comm, **kw)

    for kw in (dict(neurons=1000), dict(model="spnet", neurons=200)):
        raises(f"Ctrl-C on the last process, {kw}", lambda: interrupted(**kw), KeyboardInterrupt,
               "" if rank == last else "interrupted", {last})

    # States that stop being finite on two processes: the earliest, neuron
    # 50's at 8 ms on the last process, not neuron 5's at 11 ms on process 0.
    current = [5.0] * 64
    current[5], current[50] = 1e5, 1e6
    cells = {"a": [0.02] * 64, "b": [0.2] * 64, "c": [-65] * 64, "d": [8] * 64, "current": current}
    raises("states not finite on two processes", lambda: zandor.network(cells=cells, duration=100, comm=comm),
           FloatingPointError, "neuron 50's state is not finite at 8 ms", {last})

same("izh2003 after the failures", izh2003)
