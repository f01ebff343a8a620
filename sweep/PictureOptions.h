#pragma once
// The command line's patterns and pictures: --feature, --list-features,
// --atlas, --phase, and F-I plots of several cells. Kept apart from the
// option parser, which only hands the values here.
#include <string>
#include <string_view>
#include <vector>

#include "sim/Cells.h"
#include "sim/Patterns.h"

struct TSweepOptions;

struct TPictureOptions {
    const TPattern* Pattern = nullptr; // --feature
    TPatternParams Params{};           // the pattern's, with --param applied
    double Tau = 0;                    // --dt as given; 0: the pattern's own step
    bool ListFeatures = false;
    std::string AtlasFile, PhaseFile;
    std::vector<const TCellType*> Cells; // every --cell, in order
    std::vector<TCellParams> CellParams; // each with --param applied
    int OptionsGiven = 0;                // besides --atlas and --help

    bool Wanted() const { return !AtlasFile.empty() || !PhaseFile.empty(); }
};

// Each returns why the value is refused, or an empty string.
std::string FeatureWhy(std::string_view text, TPictureOptions& o);
// A picture's file: .png, .svg or .pdf (pngOnly: the strip chart's .png).
std::string PictureFileWhy(std::string_view file, bool pngOnly);
// --param for a pattern: a, b, c or d.
std::string PatternParamWhy(std::string_view name, double value, TPatternParams& p);

// Once every option is read: the combinations that do not go together, as a
// one-line message, or an empty string. cellOrCurrent: --cell or --current given.
std::string PictureConflicts(const TSweepOptions& o, bool cellOrCurrent);

std::string PatternListing();
