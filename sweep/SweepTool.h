#pragma once
// The whole program: the command line read into a request, and its job run.
#include <iosfwd>
#include <string>
#include <vector>

#include "sweep/Jobs.h"
#include "sweep/Options.h"

namespace zandor {

// Returns the exit code. Without a plotter (the strip chart) or figures (the
// pictures of --atlas, --phase and the plots of --fi, --grid and --feature),
// pictures are refused; the Qt-free zandor-sweep hands such runs to
// zandor-sweep-plot.
int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TSweepPlotter plotter = nullptr, TFigureDrawer figures = nullptr);

} // namespace zandor
