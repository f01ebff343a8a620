#include "sim/SweepCsv.h"

#include <cstdio>

#include "sim/Run.h"
#include "sim/RunChecks.h"

namespace {

std::string Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string NonFiniteMessage(const TRunSpec& run, const std::string& where, double t, int sweep)
{
    return "zandor-sweep: " + NonFiniteReason(run, where, t, sweep, TArgStyle::Option);
}

int WriteError(const TCsvWriter& w, std::string& message)
{
    message = "zandor-sweep: " + w.ErrorText();
    return 1;
}

} // namespace

int WriteRunCsv(const TRunSpec& run, TRunRows rows, TCsvWriter& w, std::string& message,
                std::vector<TCycleRecord>* lastSweep)
{
    const bool all = rows == TRunRows::Cycles;
    w.Text(all ? "sweep,DataCnt,I,level,LastV,NextV,NextU,reset\n" : "sweep,t_ms\n");
    std::vector<TCycleRecord> sweepCycles;
    const TRunEnd end = RunSweeps(run, [&](const TCycleRecord& r, int sweep, long long index) {
        if (all) {
            w.Int(sweep).Char(',').G17(r.DataCnt).Char(',').G9(r.I).Char(',').G9(r.Level).Char(',');
            w.G9(r.LastV).Char(',').G9(r.NextV).Char(',').G9(r.NextU).Char(',').Char(r.Reset ? '1' : '0').Char('\n');
        } else if (r.Reset) {
            w.Int(sweep).Char(',').G9(double(index) * run.Dt).Char('\n');
        }
        if (!w.EndRow())
            return false;
        if (lastSweep != nullptr) {
            sweepCycles.push_back(r);
            if (r.Wrapped) {
                lastSweep->swap(sweepCycles);
                sweepCycles.clear();
            }
        }
        return true;
    });
    if (end.Stopped)
        return WriteError(w, message);
    if (!end.Finite) {
        w.Flush();
        message = NonFiniteMessage(run, "", end.T, end.Sweep);
        return 3;
    }
    return w.Flush() ? 0 : WriteError(w, message);
}

int WriteFiCsv(const TRunSpec& run, const TFiSpec& fi, int jobs, TCsvWriter& w, std::string& message,
               const TThreadStarter& start)
{
    w.Text("current_pA,spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi\n");
    std::string failure;
    const bool written = RunFiCurve(
        run, fi, jobs,
        [&](const TFiRow& row) {
            if (!row.Finite) {
                failure = NonFiniteMessage(run, Printf(" at %.9g pA", row.Current), row.FailT, row.FailSweep);
                return false;
            }
            w.G9(row.Current).Char(',').Int(row.Spikes).Char(',');
            const auto optional = [&](bool has, double value, char end) {
                if (has)
                    w.G9(value);
                w.Char(end);
            };
            optional(row.OnMs > 0, row.RateHz(), ',');
            optional(row.Spikes > 0, row.FirstMs, ',');
            optional(row.Isis > 0, row.MeanIsi, ',');
            optional(row.Isis > 1, row.CvIsi(), '\n');
            return w.EndRow();
        },
        {}, start);
    if (!failure.empty()) {
        w.Flush();
        message = failure;
        return 3;
    }
    if (!written || !w.Flush())
        return WriteError(w, message);
    return 0;
}
