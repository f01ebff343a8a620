/*
 * Streams a pattern's steps into the CSV writer from a callback whose return value decides whether
 * the run goes on, then turns the way it ended into an exit code.
 */
#include "csv/PatternCsv.h"

#include "request/Checks.h"

namespace zandor {

int WritePatternCsv(const TPattern& p, const TPatternParams& params, double tau, bool spikesOnly, bool header,
                    TCsvWriter& w, TError& error)
{
    if (header)
        w.Text(spikesOnly ? "t_ms\n" : "t_ms,I,v,u\n");
    bool finite = true;
    double failT = 0;
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        // Tested before any output, so the failing step leaves no row.
        if (!(finite = FiniteStep(s))) {
            failT = s.T;
            return false;
        }
        // t is i * tau: nine digits tell the steps apart and keep 0.6 from
        // printing as 0.6000000000000001.
        if (!spikesOnly)
            w.G9(s.T).Char(',').Shortest(s.I).Char(',').Shortest(s.V).Char(',').Shortest(s.U).Char('\n');
        else if (s.Spike)
            w.G9(s.T).Char('\n');
        return w.EndRow();
    });
    // Comes before the write check, so a non-finite state returns 3 even if this flush fails.
    if (!finite) {
        w.Flush();
        error = PatternNonFinite(p, failT, tau);
        return 3;
    }
    if (!w.Flush()) {
        error = RuleError(w.ErrorText());
        return 1;
    }
    return 0;
}

} // namespace zandor
