"""Bad arguments: the tool's reason, the keyword in place of the option.

The tool says   zandor-sweep: --OPTION 'TEXT': REASON
the module says KEYWORD=REPR: REASON
with the hints that name the tool's options renamed for Python."""
import inspect
import re

import numpy as np
import pytest

from conftest import tool

inf, nan = float("inf"), float("nan")

# function, its arguments, what the message starts with, the exception, the
# tool's command line for the same mistake.
CASES = [
    ("run", dict(sweeps=0), "sweeps=0", ValueError, ["--sweeps", "0"]),
    ("run", dict(sweeps=1001), "sweeps=1001", ValueError, ["--sweeps", "1001"]),
    ("run", dict(sweeps=10**30), "sweeps=10000", ValueError, ["--sweeps", "1" + "0" * 30]),
    ("run", dict(sweeps=1.5), "sweeps=1.5", TypeError, ["--sweeps", "1.5"]),
    ("run", dict(sweeps="two"), "sweeps='two'", TypeError, ["--sweeps", "two"]),
    ("run", dict(window=(600, 500)), "window=(600, 500)", ValueError, ["--window", "600,500"]),
    ("run", dict(window=(0, 1000)), "window=(0, 1000)", ValueError, ["--window", "0,1000"]),
    ("run", dict(window=(1, 1001)), "window=(1, 1001)", ValueError, ["--window", "1,1001"]),
    ("run", dict(window=(1.5, 10)), "window=(1.5, 10)", TypeError, ["--window", "1.5,10"]),
    ("run", dict(window=5), "window=5", TypeError, ["--window", "5"]),
    ("run", dict(window=(1, 2, 3)), "window=(1, 2, 3)", TypeError, ["--window", "1,2,3"]),
    ("run", dict(current="abc"), "current='abc'", TypeError, ["--current", "abc"]),
    ("run", dict(current=10000.01), "current=10000.01", ValueError, ["--cell", "RS", "--current", "10000.01"]),
    ("run", dict(current=-1000.5), "current=-1000.5", ValueError, ["--cell", "RS", "--current", "-1000.5"]),
    ("run", dict(current=nan), "current=nan", ValueError, ["--current", "nan"]),
    ("run", dict(current=-inf), "current=-inf", ValueError, ["--current", "-inf"]),
    ("run", dict(current=10**400), "current=1000", ValueError, ["--current", "1e400"]),
    ("run", dict(cell="XY"), "cell='XY'", ValueError, ["--cell", "XY"]),
    ("run", dict(cell="R"), "cell='R'", ValueError, ["--cell", "R"]),
    ("run", dict(params={"C": 0}), "params['C']=0", ValueError, ["--param", "C=0"]),
    ("run", dict(params={"C": -1.0}), "params['C']=-1.0", ValueError, ["--param", "C=-1"]),
    ("run", dict(params={"a": inf}), "params['a']=inf", ValueError, ["--param", "a=inf"]),
    ("run", dict(params={"d": 1e39}), "params['d']=1e+39", ValueError, ["--param", "d=1e39"]),
    ("run", dict(params={"tau": 1}), "params['tau']=1", ValueError, ["--param", "tau=1"]),
    ("run", dict(params={"k": "x"}), "params['k']='x'", TypeError, ["--param", "k=x"]),
    ("spikes", dict(dt=0), "dt=0", ValueError, ["--dt", "0"]),
    ("run", dict(baseline=20000), "baseline=20000", ValueError, ["--baseline", "20000"]),
    ("spikes", dict(baseline="x"), "baseline='x'", TypeError, ["--baseline", "x"]),
    ("spikes", dict(dt=1.5), "dt=1.5", ValueError, ["--dt", "1.5"]),
    ("spikes", dict(dt=-0.1), "dt=-0.1", ValueError, ["--dt", "-0.1"]),
    ("spikes", dict(dt=1e-50), "dt=1e-50", ValueError, ["--dt", "1e-50"]),
    # Steps whose run would never end: refused before it starts, as the tool does.
    ("run", dict(dt=1e-45), "dt=1e-45", ValueError, ["--dt", "1e-45"]),
    ("spikes", dict(dt=1e-12), "dt=1e-12", ValueError, ["--dt", "1e-12", "--spikes"]),
    ("spikes", dict(dt=1e-6, sweeps=1000), "dt=1e-06", ValueError, ["--dt", "1e-6", "--sweeps", "1000"]),
    ("grid", dict(axes={"a": (0.02, 0.02, 1)}, dt=1e-12), "dt=1e-12", ValueError, ["--grid", "a=0.02:0.02:1", "--dt", "1e-12"]),
    ("run_pattern", dict(name="A", dt=1e-30), "dt=1e-30", ValueError, ["--feature", "A", "--dt", "1e-30"]),
    ("fi", dict(currents=[0, 1], jobs=0), "jobs=0", ValueError, ["--fi", "0:1:1", "--jobs", "0"]),
    ("fi", dict(currents=[0, 1], jobs=2000), "jobs=2000", ValueError, ["--fi", "0:1:1", "--jobs", "2000"]),
    ("fi", dict(currents=[0, 20000]), "currents[1]=20000", ValueError, ["--fi", "0:20000:1"]),
    ("fi", dict(currents=np.zeros(1000001)), "currents=array([0., 0.,", ValueError, ["--fi", "-1000:10000:0.001"]),
    ("grid", dict(axes={"tau": (1, 2, 1)}), "axes['tau']=(1, 2, 1)", ValueError, ["--grid", "tau=1:2:1"]),
    ("grid", dict(axes={"a": (0.1, 0.2, 0)}), "axes['a']=(0.1, 0.2, 0)", ValueError, ["--grid", "a=0.1:0.2:0"]),
    ("grid", dict(axes={"a": (0.2, 0.1, 0.1)}), "axes['a']=(0.2, 0.1, 0.1)", ValueError, ["--grid", "a=0.2:0.1:0.1"]),
    ("grid", dict(axes={"a": (0, 1, 1e-9)}), "axes['a']=(0, 1, 1e-09)", ValueError, ["--grid", "a=0:1:1e-9"]),
    (
        "grid",
        dict(axes={"a": (0, 1, 1e-4), "b": (0, 1, 1e-4)}),
        "axes['b']=(0, 1, 0.0001)",
        ValueError,
        ["--grid", "a=0:1:1e-4", "--grid", "b=0:1:1e-4"],
    ),
    ("grid", dict(axes={"C": (-1, 1, 1)}), "axes['C']=(-1, 1, 1)", ValueError, ["--grid", "C=-1:1:1"]),
    ("grid", dict(axes={"d": (0, 1e39, 1e39)}), "axes['d']=(0, 1e+39, 1e+39)", ValueError, ["--grid", "d=0:1e39:1e39"]),
    ("grid", dict(axes={"current": (0, 2e4, 1e4)}), "axes['current']=(0, 20000", ValueError, ["--grid", "current=0:2e4:1e4"]),
    (
        "grid",
        dict(axes={"a": (0, 1, 1), "b": (0, 1, 1), "c": (0, 1, 1), "d": (0, 1, 1)}),
        "axes['d']=(0, 1, 1)",
        ValueError,
        ["--grid", "a=0:1:1", "--grid", "b=0:1:1", "--grid", "c=0:1:1", "--grid", "d=0:1:1"],
    ),
    ("grid", dict(axes={"a": (0, 1, 1)}, jobs=0), "jobs=0", ValueError, ["--grid", "a=0:1:1", "--jobs", "0"]),
    # A grid over a pattern: its own a, b, c, d, and its own checks.
    ("grid", dict(axes={"a": (0, 1, 1)}, pattern="zz"), "pattern='zz'", ValueError, ["--feature", "zz", "--grid", "a=0:1:1"]),
    ("grid", dict(axes={"a": (0, 1, 1)}, pattern=1), "pattern=1", TypeError, ["--feature", "1", "--grid", "a=0:1:1"]),
    (
        "grid",
        dict(axes={"current": (0, 10, 5)}, pattern="A"),
        "axes['current']=(0, 10, 5)",
        ValueError,
        ["--feature", "A", "--grid", "current=0:10:5"],
    ),
    ("grid", dict(axes={"C": (1, 2, 1)}, pattern="A"), "axes['C']=(1, 2, 1)", ValueError, ["--feature", "A", "--grid", "C=1:2:1"]),
    ("grid", dict(axes={"a": (0, 1, 1)}, pattern="A", dt=2), "dt=2", ValueError, ["--feature", "A", "--dt", "2", "--grid", "a=0:1:1"]),
    (
        "grid",
        dict(axes={"a": (0, 1, 1)}, pattern="A", params={"vr": 1}),
        "params['vr']=1",
        ValueError,
        ["--feature", "A", "--param", "vr=1", "--grid", "a=0:1:1"],
    ),
    (
        "grid",
        dict(axes={"a": (0, 1, 1), "b": (0, 1, 1e-8)}, pattern="A"),
        "axes['b']=(0, 1, 1e-08)",
        ValueError,
        ["--feature", "A", "--grid", "a=0:1:1", "--grid", "b=0:1:1e-8"],
    ),
    ("run_pattern", dict(name="zz"), "name='zz'", ValueError, ["--feature", "zz"]),
    ("run_pattern", dict(name="A", dt=0), "dt=0", ValueError, ["--feature", "A", "--dt", "0"]),
    ("run_pattern", dict(name="A", params={"k": 1}), "params['k']=1", ValueError, ["--feature", "A", "--param", "k=1"]),
    ("run_pattern", dict(name="A", params={"a": nan}), "params['a']=nan", ValueError, ["--feature", "A", "--param", "a=nan"]),
]


def reason(stderr):
    """What the tool says after naming the option and its value."""
    m = re.fullmatch(r"zandor-sweep: --[a-z-]+ '[^']*': (.*)\n", stderr)
    assert m, stderr
    return m.group(1).replace("(see --list-cells)", "(see zandor.cells())").replace(
        "(see --list-features)", "(see zandor.patterns())"
    )


@pytest.mark.parametrize("function, kwargs, subject, error, args", CASES, ids=lambda c: str(c)[:40])
def test_a_bad_argument_raises_the_tools_reason(zandor, function, kwargs, subject, error, args):
    code, out, err = tool(*args)
    assert (code, out) == (2, "")
    with pytest.raises(error) as raised:
        getattr(zandor, function)(**kwargs)
    message = str(raised.value)
    assert message.startswith(subject) and message.endswith(": " + reason(err)), message
    assert "\n" not in message


@pytest.mark.parametrize(
    "kwargs, subject, reason, args",
    [
        (
            dict(axes={"current": (0, 10, 5)}, current=50),
            "axes['current']=(0, 10, 5)",
            "current and a current axis both set the current",
            ["--grid", "current=0:10:5", "--current", "50"],
        ),
        (
            dict(axes={"a": (0.01, 0.02, 0.01)}, params={"a": 0.02}),
            "axes['a']=(0.01, 0.02, 0.01)",
            "params and axes both set a",
            ["--grid", "a=0.01:0.02:0.01", "--param", "a=0.02"],
        ),
        (
            dict(axes={"d": (1, 2, 1)}, params={"d": 3}, pattern="A"),
            "axes['d']=(1, 2, 1)",
            "params and axes both set d",
            ["--feature", "A", "--grid", "d=1:2:1", "--param", "d=3"],
        ),
    ],
)
def test_a_value_set_twice_names_both_keywords(zandor, kwargs, subject, reason, args):
    code, _, err = tool(*args)
    assert code == 2 and err.endswith(": --" + reason.replace("params", "param").replace("axes", "--grid") + "\n"), err
    with pytest.raises(ValueError) as raised:
        zandor.grid(**kwargs)
    assert str(raised.value) == subject + ": " + reason


@pytest.mark.parametrize(
    "function, kwargs, args",
    [
        ("run", dict(cell="FS", current=150), ["--cell", "FS", "--current", "150"]),
        ("spikes", dict(cell="FS", current=150, dt=0.5), ["--cell", "FS", "--current", "150", "--dt", "0.5"]),
        ("fi", dict(cell="FS", currents=range(0, 200, 50)), ["--cell", "FS", "--fi", "0:150:50"]),
        (
            "grid",
            dict(cell="FS", axes={"current": (0, 200, 50), "a": (0.1, 0.3, 0.1)}),
            ["--cell", "FS", "--grid", "current=0:200:50", "--grid", "a=0.1:0.3:0.1"],
        ),
        ("run_pattern", dict(name="A", params={"b": 1e10}), ["--feature", "A", "--param", "b=1e10"]),
        (
            "grid",
            dict(axes={"a": (0.02, 0.04, 0.01), "b": (0.2, 1e10, 5e9)}, pattern="A", jobs=2),
            ["--feature", "A", "--grid", "a=0.02:0.04:0.01", "--grid", "b=0.2:1e10:5e9", "--jobs", "2"],
        ),
    ],
)
def test_a_state_that_is_not_finite_raises_the_tools_message(zandor, function, kwargs, args):
    code, _, err = tool(*args)
    assert code == 3
    with pytest.raises(FloatingPointError) as raised:
        getattr(zandor, function)(**kwargs)
    expected = err.strip().removeprefix("zandor-sweep: ").replace("--dt ", "dt=").replace("--dt", "dt")
    assert str(raised.value) == expected


def test_arguments_of_no_use_raise_and_leave_the_module_working(zandor):
    for call in (
        lambda: zandor.fi(5),
        lambda: zandor.fi("0:10:1"),
        lambda: zandor.fi([[0, 1], [2, 3]]),
        lambda: zandor.fi([0, None]),
        lambda: zandor.run(cell=None),
        lambda: zandor.run(params=[("C", 1)]),
        lambda: zandor.run(params={1: 2}),
        lambda: zandor.run(current=1j),
        lambda: zandor.run(sweeps=True),
        lambda: zandor.run(window=(True, 1000)),
        lambda: zandor.fi([0, 1], jobs=np.True_),
        lambda: zandor.run(nonsense=1),
        lambda: zandor.grid([("a", (0, 1, 1))]),
        lambda: zandor.grid({"a": (0, 1)}),
        lambda: zandor.grid({"a": "0:1:1"}),
        lambda: zandor.grid({1: (0, 1, 1)}),
    ):
        with pytest.raises(TypeError):
            call()
    assert len(zandor.run()["NextV"]) == 1002


@pytest.mark.parametrize(
    "kwargs, args",
    [
        (dict(cell="IB"), ["--cell", "IB"]),
        (dict(current=50), ["--current", "50"]),
        (dict(window=(100, 900)), ["--window", "100,900"]),
        (dict(sweeps=2), ["--sweeps", "2"]),
    ],
)
def test_a_pattern_grid_takes_no_cell_run_keyword(zandor, kwargs, args):
    code, _, err = tool("--feature", "A", "--grid", "a=0.01:0.02:0.01", *args)
    assert code == 2 and "runs the pattern's own stimulus" in err
    with pytest.raises(ValueError) as raised:
        zandor.grid({"a": (0.01, 0.02, 0.01)}, pattern="A", **kwargs)
    assert str(raised.value) == "pattern='A': a pattern runs its own stimulus; not with cell, current, window or sweeps"


def test_baseline_is_keyword_only_and_not_for_a_pattern(zandor):
    for name in ("run", "spikes", "fi", "grid"):
        parameter = inspect.signature(getattr(zandor, name)).parameters["baseline"]
        assert parameter.kind is inspect.Parameter.KEYWORD_ONLY, name
    with pytest.raises(TypeError):
        zandor.run("RS", 70.0, (1, 1000), 1, 1.0, None, -60.0)
    with pytest.raises(ValueError) as raised:
        zandor.grid({"a": (0.01, 0.02, 0.01)}, pattern="A", baseline=-60.0)
    assert str(raised.value) == "baseline=-60.0: a pattern runs its own stimulus; not with baseline"


def test_a_run_too_large_for_memory_raises_memory_error(zandor):
    with pytest.raises(MemoryError, match="spikes()"):
        zandor.run(dt=1e-4, sweeps=1000)
