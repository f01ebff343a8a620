"""Izhikevich's simple model of spiking neurons, as Zandor and zandor-sweep run it.

The same C++ core as the zandor-sweep tool, in-process: every function
returns what the tool writes as CSV, as a dict of numpy arrays named as
the CSV's columns. The float32 columns (the singles), DataCnt and
run_pattern's I, v and u are the CSV's values bit for bit; times (t_ms)
and the F-I figures are the full doubles the CSV prints as %.9g.
Long calls release the GIL and stop at Ctrl-C with KeyboardInterrupt.

A bad argument raises TypeError or ValueError with zandor-sweep's reason,
naming the keyword where the tool names its option: the tool's
"zandor-sweep: --sweeps '0': outside 1 to 1000" is "sweeps=0: outside 1
to 1000" here.

Functions
---------
cells        the cell types and their parameters
run          one row per cycle
spikes       one row per spike
fi           one row per current: the F-I curve
grid         one row per point of a grid over a cell's current and
             parameters, or over a pattern's a, b, c, d
patterns     the 20 firing patterns of Izhikevich's 2004 paper
run_pattern  one of them, step by step
network      a network's spikes, as zandor-net simulates it, on this
             process or spread over an mpi4py communicator's
options      the option table zandor-sweep, zandor-net and this module share
"""

from collections.abc import Iterable, Mapping
from typing import Any

import numpy as np
from numpy.typing import ArrayLike

from . import _zandor

__all__ = ["cells", "run", "spikes", "fi", "grid", "patterns", "run_pattern", "network", "options"]
__version__: str = _zandor.__version__

_Arrays = dict[str, np.ndarray]
_Params = Mapping[str, float]

# The defaults of a run, from the option table the tool reads too.
_DEFAULT = _zandor.defaults()
_CELL: str = _DEFAULT["cell"]
_CURRENT: float = _DEFAULT["current"]
_WINDOW: tuple[int, int] = _DEFAULT["window"]
_SWEEPS: int = _DEFAULT["sweeps"]
_DT: float = _DEFAULT["dt"]
_BASELINE: float = _DEFAULT["baseline"]

# The defaults of a network, from zandor-net's rows of the same table.
_NET = _zandor.network_defaults()
_MODEL: str = _NET["model"]
_NEURONS: int = _NET["neurons"]
_SEED: int = _NET["seed"]
_DURATION: int = _NET["duration"]

_RAISES = """
    Raises
    ------
    TypeError
        An argument of the wrong kind (a string for a number, a float for a
        whole number).
    ValueError
        An argument out of range; the reason is zandor-sweep's.
    FloatingPointError
        The state stopped being finite (FS at dt=1, for instance); the
        message names a smaller dt.
    KeyboardInterrupt
        Ctrl-C during the call.
"""


def _raises(function):
    """Puts the Raises section every run shares where the docstring says."""
    if function.__doc__:  # python -OO drops docstrings
        function.__doc__ = function.__doc__.replace("\n    RAISES\n", _RAISES)
    return function


def cells() -> list[dict]:
    """The cell types of Izhikevich's simple model (2007, chapter 8).

    The table ``zandor-sweep --list-cells`` prints.

    Returns
    -------
    list of dict
        One dict per cell with the keys ``cell`` (its name), ``description``,
        ``C`` (pF), ``k`` (nS/mV), ``vr``, ``vt``, ``vpeak`` (mV), ``a`` (1/ms),
        ``b`` (nS), ``b_low`` (b at v <= -65 mV: it differs from b where b
        switches, TC and RTN), ``c`` (mV), ``d`` (pA) and ``rules`` (how the
        cell departs from the plain model). Each number is the shortest
        decimal of the single the model stores.

    Examples
    --------
    >>> [c['cell'] for c in zandor.cells()]
    ['RS', 'IB', 'CH', 'LTS', 'FS', 'TC', 'RTN']
    """
    return _zandor.cells()


@_raises
def run(
    cell: str = _CELL,
    current: float = _CURRENT,
    window: tuple[int, int] = _WINDOW,
    sweeps: int = _SWEEPS,
    dt: float = _DT,
    params: _Params | None = None,
    *,
    baseline: float = _BASELINE,
) -> _Arrays:
    """Every cycle of a run, from the cell's start state (v = vr, u = 0).

    The rows of ``zandor-sweep`` without --spikes or --fi.

    Parameters
    ----------
    cell : str
        The cell type, by its name in cells(): RS, IB, CH, LTS, FS, TC or RTN.
    current : float
        Current inside the stimulus window in pA, -1000 to 10000; the model
        steps with it rounded to a single.
    window : tuple of int
        The stimulus window (MIN, MAX) in whole ms, 1 <= MIN <= MAX <= 1000:
        the current flows while the sweep clock is strictly between them;
        outside it the current is baseline.
    sweeps : int
        Number of 1000 ms sweeps, 1 to 1000, one after the other without a
        reset of the cell.
    dt : float
        Step in ms, 0 < dt <= 1; a sweep has 1000/dt + 2 cycles.
    params : dict of str to float, optional
        Overrides of the cell's C, k, vr, vt, vpeak, a, b, c or d; b on TC or
        RTN replaces the switched b by a constant.
    baseline : float
        Current outside the stimulus window in pA, -1000 to 10000;
        keyword-only.

    Returns
    -------
    dict of numpy.ndarray
        One array per CSV column, one element per cycle: ``sweep`` (int32,
        from 1), ``DataCnt`` (float64, the sweep clock at the start of the
        cycle), ``I`` (float32, the current the step used), ``level``
        (float32, the current on the potential scale), ``LastV``, ``NextV``,
        ``NextU`` (float32, the state before and after the step) and
        ``reset`` (bool, the step reached the peak).

    RAISES
    MemoryError
        The rows would not fit in memory (a tiny dt); spikes() keeps only
        the spikes.

    Examples
    --------
    >>> r = zandor.run(current=70.0)
    >>> len(r['NextV']), int(r['reset'].sum())
    (1002, 7)
    """
    return _zandor.run(
        cell=cell, current=current, window=window, sweeps=sweeps, dt=dt, params=params, baseline=baseline
    )


@_raises
def spikes(
    cell: str = _CELL,
    current: float = _CURRENT,
    window: tuple[int, int] = _WINDOW,
    sweeps: int = _SWEEPS,
    dt: float = _DT,
    params: _Params | None = None,
    *,
    baseline: float = _BASELINE,
) -> _Arrays:
    """The spikes of a run, from the cell's start state.

    The rows of ``zandor-sweep --spikes``.

    Parameters
    ----------
    cell, current, window, sweeps, dt, params, baseline
        As for run().

    Returns
    -------
    dict of numpy.ndarray
        ``sweep`` (int32, from 1) and ``t_ms`` (float64: the run's clock at
        the end of the spiking step, cycle number times dt), one element
        per spike.

    RAISES

    Examples
    --------
    >>> zandor.spikes(cell='TC', current=-600, window=(100, 500))['t_ms']
    array([...])
    """
    return _zandor.spikes(
        cell=cell, current=current, window=window, sweeps=sweeps, dt=dt, params=params, baseline=baseline
    )


@_raises
def fi(
    currents: Iterable[float],
    cell: str = _CELL,
    jobs: int | None = None,
    window: tuple[int, int] = _WINDOW,
    sweeps: int = _SWEEPS,
    dt: float = _DT,
    params: _Params | None = None,
    *,
    baseline: float = _BASELINE,
) -> _Arrays:
    """Firing rate against current: the F-I curve.

    Each current is simulated from the cell's start state on the tool's
    worker pool; spikes are counted inside the stimulus window. The rows of
    ``zandor-sweep --fi``, the same for any number of jobs.

    Parameters
    ----------
    currents : sequence of float
        The currents in pA, -1000 to 10000 each, in the order of the rows
        (a list, a range, a numpy array). Each is rounded to the single the
        model steps with; at most 1000000 of them.
    cell : str
        The cell type, by its name in cells().
    jobs : int, optional
        Currents simulated in parallel, 1 to 1024; None for one per core.
    window, sweeps, dt, params, baseline
        As for run().

    Returns
    -------
    dict of numpy.ndarray
        One element per current: ``current_pA`` (float32, the current as
        the model used it), ``spikes`` (int64, inside the window, all
        sweeps), ``rate_hz`` (spikes per second of stimulus),
        ``first_spike_ms`` (from the opening of the window), ``mean_isi_ms``
        and ``cv_isi`` (the intervals between spikes of one sweep: mean, and
        standard deviation over n over the mean), all float64, NaN where the
        tool leaves the field empty (no stimulus time, no spike, fewer than
        one or two intervals).

    RAISES

    Examples
    --------
    >>> f = zandor.fi(range(0, 500, 50), cell='IB')
    >>> f['rate_hz']
    array([...])
    """
    return _zandor.fi(
        currents=currents,
        cell=cell,
        jobs=jobs,
        window=window,
        sweeps=sweeps,
        dt=dt,
        params=params,
        baseline=baseline,
    )


@_raises
def grid(
    axes: Mapping[str, tuple[float, float, float]],
    cell: str = _CELL,
    jobs: int | None = None,
    current: float | None = None,
    window: tuple[int, int] = _WINDOW,
    sweeps: int = _SWEEPS,
    dt: float | None = None,
    params: _Params | None = None,
    pattern: str | None = None,
    *,
    baseline: float = _BASELINE,
) -> _Arrays:
    """F-I statistics over a grid of a cell's current and parameters, or of
    a pattern's.

    Every point is run from its start state on the tool's worker pool. The
    rows of ``zandor-sweep --grid`` (with pattern, of ``zandor-sweep
    --feature PATTERN --grid``), in grid order (the last axis fastest), the
    same for any number of jobs.

    Parameters
    ----------
    axes : dict of str to (float, float, float)
        Up to three axes, in order: NAME: (FROM, TO, STEP), NAME 'current'
        or a parameter params takes. The values are FROM + i * STEP up to
        TO, each rounded to a single; at most 100000000 points.
    cell : str
        The cell type, by its name in cells().
    jobs : int, optional
        Points simulated in parallel, 1 to 1024; None for one per core.
    current : float, optional
        The current where no axis sets it (the run's default when not given).
    window, sweeps, params, baseline
        As for run(); params may not set a parameter an axis sets.
    dt : float, optional
        As for run(); when not given, run()'s default for a cell and the
        pattern's own step for a pattern.
    pattern : str, optional
        A firing pattern of patterns(), by name or letter: the axes and
        params are over its a, b, c and d, and each point runs its whole
        protocol with its own stimulus (so cell, current, window, sweeps and
        baseline stay as they are). Spikes are counted over the whole run,
        the rate per second of it, times from its start.

    Returns
    -------
    dict of numpy.ndarray
        One element per point: each axis's value (float32, named
        ``current_pA`` for the current, else as the parameter), then the
        columns of fi() from ``spikes`` on.

    RAISES

    Examples
    --------
    >>> g = zandor.grid({'current': (0, 400, 100), 'd': (50, 150, 50)})
    >>> g['rate_hz'].reshape(5, 3)
    array([...])
    >>> zandor.grid({'a': (0.01, 0.05, 0.01)}, pattern='tonic-spiking')['spikes']
    array([...])
    """
    return _zandor.grid(
        axes=axes,
        cell=cell,
        jobs=jobs,
        current=current,
        window=window,
        sweeps=sweeps,
        dt=dt,
        params=params,
        pattern=pattern,
        baseline=baseline,
    )


def patterns() -> list[dict]:
    """The 20 firing patterns of Izhikevich's 2004 paper (Figure 1).

    The table ``zandor-sweep --list-features`` prints: each pattern runs the
    2003 form of the model, v' = 0.04 v^2 + 5 v + 140 - u + I,
    u' = a (b v - u), with its own parameters and stimulus.

    Returns
    -------
    list of dict
        One dict per pattern with the keys ``letter`` (its panel, 'A' to
        'T'), ``name``, ``a``, ``b``, ``c``, ``d``, ``v0`` (the start
        potential, mV), ``tau`` (its step, ms), ``ms`` (its duration) and
        ``stimulus`` (in words).

    Examples
    --------
    >>> [p['name'] for p in zandor.patterns()][:2]
    ['tonic-spiking', 'phasic-spiking']
    """
    return _zandor.patterns()


def run_pattern(name: str, dt: float | None = None, params: _Params | None = None, spikes: bool = False) -> _Arrays:
    """One of the 2004 paper's firing patterns, step by step.

    The rows of ``zandor-sweep --feature NAME`` (with ``--spikes`` when
    spikes is true). The pattern runs in double precision from its start
    state with its own stimulus.

    Parameters
    ----------
    name : str
        The pattern, by name ('tonic-spiking') or letter ('A'), in any case;
        see patterns().
    dt : float, optional
        Step in ms, 0 < dt <= 1; the pattern's own step when not given.
    params : dict of str to float, optional
        Overrides of the pattern's a, b, c or d.
    spikes : bool
        Only the spikes' times.

    Returns
    -------
    dict of numpy.ndarray
        ``t_ms``, ``I``, ``v`` and ``u`` (float64), one element per step; on
        a spike v is 30, the peak as the figure draws it, and u is already
        reset. With spikes, ``t_ms`` only, one element per spike.

    Raises
    ------
    TypeError, ValueError
        A bad argument, with zandor-sweep's reason.
    FloatingPointError
        The state stopped being finite; the message names a smaller dt.
    KeyboardInterrupt
        Ctrl-C during the call.

    Examples
    --------
    >>> r = zandor.run_pattern('tonic-spiking')
    >>> r['v'].max()
    30.0
    """
    return _zandor.run_pattern(name=name, dt=dt, params=params, spikes=spikes)


def network(
    model: str = _MODEL,
    neurons: int = _NEURONS,
    seed: int = _SEED,
    duration: int = _DURATION,
    jobs: int | None = None,
    record: Iterable[int] | None = None,
    in_degree: int | None = None,
    max_delay: int | None = None,
    cells: Mapping[str, ArrayLike] | None = None,
    edges: Mapping[str, ArrayLike] | None = None,
    stdp: bool | None = None,
    snapshot_every: int | None = None,
    comm: Any = None,
) -> _Arrays:
    """The spikes of a network of Izhikevich's simple model, in steps of 1 ms.

    What ``zandor-net`` writes: the same networks, seeds and spikes, from the
    same engine. With cells (and edges) the network is the arrays'; else
    model's: 'izh2003', the 2003 paper's all-to-all network, 'random', a
    fixed in-degree with delays, or 'spnet', the 2006 paper's network with
    delays of 1 to 20 ms whose excitatory synapses learn.

    Parameters
    ----------
    model : str
        'izh2003', 'random' or 'spnet'.
    neurons : int
        Neurons, 1 to 4294967295, 80% excitatory; izh2003 scales its weights
        by 1000/neurons.
    seed : int
        0 to 2**64 - 1: fixes the cells, the synapses and the noise.
    duration : int
        Simulated time in whole ms, 1 to 100000000000.
    jobs : int, optional
        Threads, 1 to 1024; None for one per core. The spikes are the same
        for any number.
    record : sequence of int, optional
        Up to 1000 neurons whose v and u are returned, every ms.
    in_degree : int, optional
        random: synapses into each neuron from distinct others, 0 to
        neurons - 1 (100 when not given); weights scaled by 1000/in_degree.
    max_delay : int, optional
        random: delays drawn uniformly from 1 to max_delay ms, at most 10000
        (1 when not given).
    cells : dict of str to array, optional
        One element per neuron, numbered from 0: ``a``, ``b``, ``c``, ``d``
        required; ``v0`` (default -65), ``u0`` (default b * v0), ``sigma``
        (the noise's standard deviation, default 0) and ``current`` (a
        constant input, default 0) optional. The columns of zandor-net's
        --cells file. With cells, model and neurons stay as they are, and
        in_degree and max_delay are not given.
    edges : dict of str to array, optional
        One element per synapse: ``pre``, ``post`` (neuron numbers),
        ``weight`` required; ``delay`` (whole ms, 1 to 10000, default 1)
        optional, or ``delay_ms`` as the files and the results name it
        (one of the two). A spike at step t adds its weight to the input of
        step t + delay - 1. ``plastic`` (0 or 1) says which synapses learn
        with stdp (by default those of positive weight). The columns of
        zandor-net's --edges file.
    stdp : bool, optional
        Whether the synapses from excitatory neurons learn (spike-timing-
        dependent plasticity, zandor-net's --stdp, with its default
        constants); None: only spnet's do.
    snapshot_every : int, optional
        With learning, also return the plastic weights every this many
        simulated seconds (and at the start).
    comm : mpi4py.MPI.Intracomm, optional
        Spread the run over this communicator's processes, as ``mpirun -np
        R zandor-net`` spreads it: every process calls network() with the
        same arguments (run the script with ``mpirun -np R python3
        script.py``), builds its own part of the network and gets the whole
        result, the same dict on every process and the same arrays as one
        process; with learning, what it adds (the ``synapses/``,
        ``updates/`` and ``snapshots/`` arrays) is gathered on process 0
        alone, which alone holds the whole network's weights. jobs is per
        process (None: the cores shared among the machine's processes). A failure on one process raises on every
        process: there the first failure's type, its reason naming the
        process. Needs a module built with MPI.

    Returns
    -------
    dict of numpy.ndarray
        ``t_ms`` (int64: the step, from 0, at whose start the spike was
        detected) and ``neuron`` (uint32), one element per spike, sorted by
        time then neuron: the CSV's rows and the HDF5 file's datasets. With
        record, ``v`` and ``u`` (float64, one row per ms and one column per
        recorded neuron, in record's order): the state at the start of each
        step, before a spike's reset. With learning, zandor-net's HDF5
        datasets by their paths: ``synapses/pre``, ``synapses/post``,
        ``synapses/delay_ms``, ``synapses/plastic`` and ``synapses/weight``
        (the weights at the end), one element per synapse; ``updates/t_ms``,
        ``updates/mean_weight`` and ``updates/spikes``, one per weight update
        (every simulated second); with snapshot_every, ``snapshots/t_ms`` and
        ``snapshots/weight`` (one row per snapshot, one column per plastic
        synapse).

    Raises
    ------
    TypeError
        An argument of the wrong kind (a string for a number, a float for a
        whole number, a comm that is not an mpi4py intracommunicator).
    ValueError
        An argument out of range, a neuron that is not there, a delay below
        1, a value that is not finite; the reason is zandor-net's.
    MemoryError
        The network, the traces or the snapshots would not fit in memory,
        worked out before anything is allocated; or the spikes of a long run
        outgrew it (the run stops there).
    KeyboardInterrupt
        Ctrl-C while the network is built or run (with comm, on any of the
        processes).
    FloatingPointError
        A neuron's state stopped being finite (a weight, a current or a v0
        far outside the model's range): zandor-net's exit 3, with its line,
        ``neuron 7's state is not finite at 12 ms`` (at the start of that
        ms; with comm, the earliest on any process).
    RuntimeError
        comm given to a module built without MPI, or before mpi4py has
        initialised MPI.

    Examples
    --------
    >>> r = zandor.network()  # the paper's network, 1000 ms at seed 1
    >>> len(r['t_ms']) / 1000  # spikes per neuron per second
    7.451
    >>> chain = zandor.network(
    ...     cells={'a': [0.02] * 3, 'b': [0.2] * 3, 'c': [-65] * 3, 'd': [8] * 3,
    ...            'current': [10, 0, 0]},
    ...     edges={'pre': [0, 1], 'post': [1, 2], 'weight': [40, 40], 'delay': [2, 3]},
    ...     duration=100)
    >>> chain['t_ms'], chain['neuron']
    (array([ 4,  7, 11, 31, ...]), array([0, 1, 2, 0, ...], dtype=uint32))
    """
    return _zandor.network(
        model=model,
        neurons=neurons,
        seed=seed,
        duration=duration,
        jobs=jobs,
        record=record,
        in_degree=in_degree,
        max_delay=max_delay,
        cells=cells,
        edges=edges,
        stdp=stdp,
        snapshot_every=snapshot_every,
        comm=comm,
    )


def options() -> list[dict]:
    """The option table that zandor-sweep, zandor-net and this module share.

    Each of zandor-sweep's options, in the order of ``zandor-sweep --help``,
    then zandor-net's (``jobs`` holds ``'network'``), with the keyword this
    module takes for it, if any; the defaults of this module's keywords are
    the table's. --help and --version are both tools'.

    Returns
    -------
    list of dict
        One dict per option with the keys ``name`` (the tool's --name),
        ``keyword`` (this module's, None where it has none), ``kind``,
        ``metavar``, ``unit``, ``range`` ((lo, hi), integers for a whole
        number, or None), ``default``
        (as text, or None), ``repeatable``, ``jobs`` (the jobs it applies
        to) and ``help``.

    Examples
    --------
    >>> [o['default'] for o in zandor.options() if o['keyword'] == 'sweeps']
    ['1']
    """
    return _zandor.options()
