/*
 * Builds the Python objects that the calls return: the columns of a run, the F-I columns, and the
 * cell, pattern and option tables as lists and dicts. TRunColumns allocates its arrays up front
 * and keeps raw pointers into them, so that Set can write rows while no Python object is touched;
 * Dict then hands the filled arrays out by name. Everything here but Set makes Python objects and
 * needs the GIL. The tables are read from the core at each call and yield new objects.
 */
#include "python/Arrays.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "request/Checks.h"
#include "request/Options.h"
#include "sim/Patterns.h"
#include "sim/RunSettings.h"

namespace zandor::module {

// Members are initialised in the order the header declares them, arrays before pointers, so each
// mutable_data() comes from an array that already exists. The arrays start uninitialised: their
// values come from Set alone.
TRunColumns::TRunColumns(long long rows)
    : Sweep(rows), DataCnt(rows), I(rows), Level(rows), LastV(rows), NextV(rows), NextU(rows), Reset(rows),
      PSweep(Sweep.mutable_data()), PDataCnt(DataCnt.mutable_data()), PI(I.mutable_data()),
      PLevel(Level.mutable_data()), PLastV(LastV.mutable_data()), PNextV(NextV.mutable_data()),
      PNextU(NextU.mutable_data()), PReset(Reset.mutable_data())
{}

// There is no bounds check: i must be within 0..rows-1, which Run tests before it calls.
void TRunColumns::Set(long long i, const TCycleRecord& r, int sweep)
{
    PSweep[i] = sweep;
    PDataCnt[i] = r.DataCnt;
    PI[i] = r.I;
    PLevel[i] = r.Level;
    PLastV[i] = r.LastV;
    PNextV[i] = r.NextV;
    PNextU[i] = r.NextU;
    PReset[i] = r.Reset;
}

py::dict TRunColumns::Dict() const
{
    // The dict refers to the same arrays and copies nothing, so a later Set would show through it.
    py::dict d;
    d["sweep"] = Sweep;
    d["DataCnt"] = DataCnt;
    d["I"] = I;
    d["level"] = Level;
    d["LastV"] = LastV;
    d["NextV"] = NextV;
    d["NextU"] = NextU;
    d["reset"] = Reset;
    return d;
}

void FiColumns(const std::vector<TFiRow>& rows, py::dict& d)
{
    const size_t n = rows.size();
    // The count is known for each row and stays an integer; the other columns are doubles so that
    // NaN can mark a missing value.
    py::array_t<int64_t> spikes(n);
    py::array_t<double> rate(n), first(n), isi(n), cv(n);
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < n; ++i) {
        const TFiRow& r = rows[i];
        spikes.mutable_data()[i] = r.Spikes;
        rate.mutable_data()[i] = r.HasRate() ? r.RateHz() : NaN;
        first.mutable_data()[i] = r.HasFirst() ? r.FirstMs : NaN;
        isi.mutable_data()[i] = r.HasMeanIsi() ? r.MeanIsi : NaN;
        cv.mutable_data()[i] = r.HasCvIsi() ? r.CvIsi() : NaN;
    }
    d["spikes"] = spikes;
    d["rate_hz"] = rate;
    d["first_spike_ms"] = first;
    d["mean_isi_ms"] = isi;
    d["cv_isi"] = cv;
}

namespace {

// A single as the shortest decimal that reads back to it: 0.7f is 0.7.
double Shortest(float value)
{
    char text[32];
    // A float's shortest form takes fewer than 20 characters, so 32 leave room for the terminator,
    // which to_chars does not write and strtod needs.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    // Read back as a double: widening 0.7f directly would show 0.699999988079071 in Python.
    return std::strtod(text, nullptr);
}

} // namespace

py::list CellTable()
{
    py::list cells;
    for (const TCellType& t : CellTypes()) {
        const TCellParams& p = t.Params;
        // These two rules take b from a high and a low value; for the others both keys repeat p.b,
        // so each dict has the same keys.
        const bool switched = t.Rule == TCellRule::TC || t.Rule == TCellRule::RTN;
        py::dict d;
        d["cell"] = t.Name;
        d["description"] = t.Description;
        d["C"] = Shortest(p.C);
        d["k"] = Shortest(p.k);
        d["vr"] = Shortest(p.vr);
        d["vt"] = Shortest(p.vt);
        d["vpeak"] = Shortest(p.vpeak);
        d["a"] = Shortest(p.a);
        d["b"] = Shortest(switched ? t.BHigh : p.b);
        d["b_low"] = Shortest(switched ? t.BLow : p.b);
        d["c"] = Shortest(p.c);
        d["d"] = Shortest(p.d);
        d["rules"] = t.Rules;
        cells.append(d);
    }
    return cells;
}

py::list PatternTable()
{
    py::list patterns;
    for (const TPattern& p : Patterns()) {
        py::dict d;
        d["letter"] = std::string(1, p.Letter);
        d["name"] = p.Name;
        d["a"] = p.Params.a;
        d["b"] = p.Params.b;
        d["c"] = p.Params.c;
        d["d"] = p.Params.d;
        d["v0"] = p.V0;
        d["tau"] = p.Tau;
        d["ms"] = p.Duration;
        d["stimulus"] = p.Stimulus;
        patterns.append(d);
    }
    return patterns;
}

py::dict RunDefaults(unsigned jobs)
{
    using namespace zandor;
    py::dict d;
    for (const TOption& o : Options()) {
        // jobs is a bit mask: a row counts when it shares at least one bit with it.
        if (o.Keyword.empty() || o.Default.empty() || (o.Jobs & jobs) == 0)
            continue;
        const std::string_view text = o.Default;
        // The text stays a str unless it parses as the option's kind; a window "100,600" is cut at
        // the comma into the tuple (100, 600).
        py::object value = py::str(std::string(text));
        if (double number = 0; o.Kind == TKind::Number && ParseNumber(text, number).empty())
            value = py::float_(number);
        else if (unsigned long long whole = 0; o.Kind == TKind::Whole && ParseWhole(text, whole) == std::errc())
            value = py::int_(whole);
        else if (int lo = 0, hi = 0; o.Kind == TKind::Window
                                     && ParseWhole(text.substr(0, text.find(',')), lo) == std::errc()
                                     && ParseWhole(text.substr(text.find(',') + 1), hi) == std::errc())
            value = py::make_tuple(lo, hi);
        d[py::str(std::string(o.Keyword))] = value;
    }
    return d;
}

} // namespace zandor::module
