"""Calls that do not fit a function's parameters raise TypeError in Python's
own words, naming the keyword; calls that fit bind as a def would."""
import numpy as np
import pytest

# The call, and Python's message for the same mistake against a def with
# these parameters.
MISFITS = [
    ("run(curent=70)", "run() got an unexpected keyword argument 'curent'"),
    ("run(70, cell='RS')", "run() got multiple values for argument 'cell'"),
    ("run('RS', 70, (1, 1000), 1, 1.0, None, 7)", "run() takes from 0 to 6 positional arguments but 7 were given"),
    ("spikes(sweep=2)", "spikes() got an unexpected keyword argument 'sweep'"),
    ("fi([0], job=1)", "fi() got an unexpected keyword argument 'job'"),
    ("fi()", "fi() missing 1 required positional argument: 'currents'"),
    ("fi(cell='IB')", "fi() missing 1 required positional argument: 'currents'"),
    ("fi([0], currents=[1])", "fi() got multiple values for argument 'currents'"),
    ("fi([0], 'RS', 1, (1, 1000), 1, 1.0, None, 8)", "fi() takes from 1 to 7 positional arguments but 8 were given"),
    ("grid({'a': (0, 1, 1)}, curent=50)", "grid() got an unexpected keyword argument 'curent'"),
    ("grid(axis={'a': (0, 1, 1)})", "grid() got an unexpected keyword argument 'axis'"),
    ("grid()", "grid() missing 1 required positional argument: 'axes'"),
    ("run_pattern('A', tau=0.1)", "run_pattern() got an unexpected keyword argument 'tau'"),
    ("run_pattern()", "run_pattern() missing 1 required positional argument: 'name'"),
    ("cells('RS')", "cells() takes 0 positional arguments but 1 was given"),
    ("cells(cell='RS')", "cells() got an unexpected keyword argument 'cell'"),
    ("patterns(1, 2)", "patterns() takes 0 positional arguments but 2 were given"),
]


@pytest.mark.parametrize("call, message", MISFITS, ids=[c for c, _ in MISFITS])
def test_a_call_that_does_not_fit_raises_pythons_message(zandor, call, message):
    with pytest.raises(TypeError) as raised:
        eval("zandor." + call)
    assert str(raised.value) == message


def same(a, b):
    assert list(a) == list(b)
    for column in a:
        assert np.array_equal(a[column], b[column], equal_nan=True), column


# Every parameter given by position against the same by keyword, with values
# unlike the defaults, so that two swapped parameters show.
def test_parameters_bind_by_position_as_by_keyword(zandor):
    same(
        zandor.run("FS", 150.0, (10, 900), 2, 0.25, {"a": 0.15}),
        zandor.run(params={"a": 0.15}, dt=0.25, sweeps=2, window=(10, 900), current=150.0, cell="FS"),
    )
    same(zandor.spikes("TC", -600, (100, 500)), zandor.spikes(window=(100, 500), current=-600, cell="TC"))
    same(
        zandor.fi([100, 300], "IB", 2, (50, 950), 2, 0.25, {"d": 100}),
        zandor.fi(params={"d": 100}, dt=0.25, sweeps=2, window=(50, 950), jobs=2, cell="IB", currents=[100, 300]),
    )
    same(
        zandor.grid({"d": (50, 150, 50)}, "CH", 2, 300.0, (50, 950), 2, 0.25, {"a": 0.05}),
        zandor.grid(
            params={"a": 0.05}, dt=0.25, sweeps=2, window=(50, 950), current=300.0, jobs=2, cell="CH",
            axes={"d": (50, 150, 50)},
        ),
    )
    same(
        zandor.run_pattern("B", 0.5, {"d": 4}, True),
        zandor.run_pattern(spikes=True, params={"d": 4}, dt=0.5, name="B"),
    )
