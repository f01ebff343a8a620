#pragma once
// Ctrl-C during a long call. The call runs without the GIL and polls a
// TInterrupt: it takes the GIL briefly and runs Python's signal handlers, so
// that Ctrl-C ends the call within a poll.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace zandor::module {

class TInterrupt {
public:
    bool KeepGoing()
    {
        py::gil_scoped_acquire gil;
        Raised = PyErr_CheckSignals() != 0;
        return !Raised;
    }
    // With the GIL back: the handler's exception (KeyboardInterrupt) is
    // still pending, and goes to the caller.
    void Rethrow() const
    {
        if (Raised)
            throw py::error_already_set();
    }

private:
    bool Raised = false;
};

// Cycles between polls: well under a millisecond at any cell.
inline constexpr long long PollCycles = 1 << 16;

} // namespace zandor::module
