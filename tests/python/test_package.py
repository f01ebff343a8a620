"""The package's functions over the compiled calls: the same keywords, and
the defaults of a run from the one table the compiled part hands over."""
import inspect
import re


def compiled_keywords(function):
    """The keywords of a compiled call, from the signature pybind11 puts first in its __doc__."""
    m = re.match(r"\w+\((.*)\) ->", function.__doc__)
    assert m, function.__doc__
    return [field.split(":")[0] for field in m.group(1).split(", ") if field]


def test_every_keyword_of_the_compiled_calls_is_in_the_signature(zandor):
    defaults = zandor._zandor.defaults()
    assert set(defaults) == {"cell", "current", "window", "sweeps", "dt", "baseline"}
    for name in zandor.__all__:
        signature = inspect.signature(getattr(zandor, name))
        assert list(signature.parameters) == compiled_keywords(getattr(zandor._zandor, name)), name
        for keyword, parameter in signature.parameters.items():
            # None where grid() takes the default from elsewhere: the axes or the pattern.
            if keyword in defaults and parameter.default is not None:
                assert parameter.default == defaults[keyword], (name, keyword)


def test_the_defaults_are_the_option_tables(zandor):
    read = {
        "number": float,
        "whole": int,
        "window": lambda text: tuple(int(v) for v in text.split(",")),
        "name": str,
    }
    fronts = {"sweep": zandor._zandor.defaults(), "network": zandor._zandor.network_defaults()}
    for front, defaults in fronts.items():
        rows = {
            o["keyword"]: o
            for o in zandor.options()
            if o["keyword"] and o["default"] is not None and ("network" in o["jobs"]) == (front == "network")
        }
        assert set(defaults) == set(rows), front
        for keyword, row in rows.items():
            expected = read[row["kind"]](row["default"])
            assert defaults[keyword] == expected and type(defaults[keyword]) is type(expected), keyword
