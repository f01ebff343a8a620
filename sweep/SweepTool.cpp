/*
 * Reads the command line, refuses what this binary cannot draw, prints the text-only answers
 * itself and leaves the other jobs to RunJob. Exit code 2 stands for a refused command line, 1 for
 * text that could not be flushed.
 */
#include "sweep/SweepTool.h"

#include <ostream>

#include "csv/CsvWriter.h"

namespace zandor {

int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, TSweepPlotter plotter,
                 TFigureDrawer figures)
{
    TSweepOptions request;
    const std::string error = ParseSweepOptions(args, request);
    if (!error.empty())
        return Fail(err, error, 2);
    // Checked before a job starts; a null figures is passed on to RunJob.
    if (!request.PlotFile.empty() && plotter == nullptr)
        return Fail(err, "zandor-sweep: --plot is not available in this build", 2);
    const TJob job = request.Job;
    if (job == TJob::Help || job == TJob::Version || job == TJob::ListCells || job == TJob::ListFeatures) {
        TCsvWriter w(out);
        w.Text(job == TJob::Help        ? SweepUsage()
               : job == TJob::Version   ? "zandor-sweep (Zandor) " ZANDOR_VERSION "\n"
               : job == TJob::ListCells ? CellListing()
                                        : PatternListing());
        return w.Flush() ? 0 : Fail(err, RuleError(w.ErrorText()), 1);
    }
    return RunJob(request, out, err, plotter, figures);
}

} // namespace zandor
