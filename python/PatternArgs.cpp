/*
 * Turns loosely typed Python arguments into a checked pattern run, throwing an error that names
 * the argument and the value refused. The pattern is resolved first, because its own step and
 * parameters are the defaults that dt and params then override.
 */
#include "python/PatternArgs.h"

#include "python/Args.h"
#include "request/Checks.h"

namespace zandor::module {

TPatternRun MakePatternRun(const char* keyword, py::handle name, py::handle dt, py::handle params)
{
    TPatternRun run;
    if (!py::isinstance<py::str>(name))
        ThrowType(Subject(keyword, name), "no such pattern (see zandor.patterns())");
    if (std::string why = CheckPattern(name.cast<std::string>(), run.Pattern); !why.empty())
        ThrowValue(Subject(keyword, name), why + " (see zandor.patterns())");
    run.Tau = run.Pattern->Tau;
    if (!dt.is_none()) {
        // Refused as the tool refuses --dt: as a single; run as given.
        run.Tau = Number("dt", dt);
        float single;
        if (std::string why = CheckDt(run.Tau, single); !why.empty())
            ThrowValue(Subject("dt", dt), why);
        // The length check divides by the step, so it comes after CheckDt has refused zero and
        // negative steps.
        if (std::string why = CheckPatternLength(*run.Pattern, run.Tau); !why.empty())
            ThrowValue(Subject("dt", dt), why);
    }
    run.Params = run.Pattern->Params;
    if (params.is_none())
        return run;
    if (!py::isinstance<py::dict>(params))
        ThrowType(Subject("params", params), "expected a dict of NAME: VALUE");
    for (const auto& [key, value] : params.cast<py::dict>()) {
        const std::string field = "params[" + py::repr(key).cast<std::string>() + "]";
        if (!py::isinstance<py::str>(key))
            ThrowType(Subject(field, value), CheckPatternParam({}, 0, run.Params));
        // A good value is written straight into run.Params, so a name left out of the dict keeps
        // the pattern's own value.
        if (std::string why = CheckPatternParam(key.cast<std::string>(), Number(field, value), run.Params);
            !why.empty())
            ThrowValue(Subject(field, value), why);
    }
    return run;
}

} // namespace zandor::module
