/*
 * Answers whether pattern and picture options can be accepted, giving the refusal as text and an
 * empty string for consent. Single values are judged by themselves, while PictureConflicts weighs
 * settings against one another. PatternListing prints the pattern table that the refusal in
 * FeatureWhy points to.
 */
#include "sweep/PictureOptions.h"

#include <cstdio>

#include "sim/RunChecks.h"
#include "sweep/SweepTool.h"

namespace {

bool EndsWith(std::string_view text, std::string_view end)
{
    // The strict > refuses a bare ".png", which has no name before the ending, and keeps the
    // subtraction from wrapping when text is shorter than end.
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::string FeatureWhy(std::string_view text, TPictureOptions& o)
{
    if (std::string why = CheckPattern(text, o.Pattern); !why.empty())
        return why + " (see --list-features)";
    return {};
}

std::string PictureFileWhy(std::string_view file, bool pngOnly)
{
    if (EndsWith(file, ".png") || (!pngOnly && (EndsWith(file, ".svg") || EndsWith(file, ".pdf"))))
        return {};
    return pngOnly ? "the strip chart is written as .png only" : "the file name must end in .png, .svg or .pdf";
}

std::string PatternParamWhy(std::string_view name, double value, TPatternParams& p)
{
    return CheckPatternParam(name, value, p);
}

std::string PictureConflicts(const TSweepOptions& o, bool cellOrCurrent)
{
    const TPictureOptions& p = o.Pictures;
    // Window and sweeps are compared by value, so an explicit --sweeps 1 does not count as a cell
    // run.
    const bool cellRun = cellOrCurrent || o.WindowMin != 1 || o.WindowMax != 1000 || o.Sweeps != 1;
    if (!p.AtlasFile.empty() && p.OptionsGiven > 0)
        return "zandor-sweep: --atlas draws the 20 patterns as they are; it takes no other option";
    if (p.Pattern != nullptr && (cellRun || o.Output == TSweepOutput::Fi))
        return "zandor-sweep: --feature runs the pattern's own stimulus; not with --cell, --current, --window, "
               "--sweeps or --fi";
    if (o.Output == TSweepOutput::Fi && !p.PhaseFile.empty())
        return "zandor-sweep: --phase draws one run; it does not go with --fi";
    return {};
}

std::string PatternListing()
{
    std::string s = "letter name                          a       b      c     d     v0     tau   ms   stimulus\n";
    for (const TPattern& p : Patterns()) {
        // snprintf cuts a row that would overflow the buffer, and the newline would be lost with
        // it.
        char line[320];
        std::snprintf(line, sizeof line, "%-6c %-29s %-7g %-6g %-5g %-5g %-6g %-5g %-4g %s\n", p.Letter, p.Name,
                      p.Params.a, p.Params.b, p.Params.c, p.Params.d, p.V0, p.Tau, p.Duration, p.Stimulus);
        s += line;
    }
    return s;
}
