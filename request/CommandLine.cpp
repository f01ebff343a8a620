#include "request/CommandLine.h"

#include <getopt.h>

#include "request/Text.h"

namespace zandor {

namespace {

// getopt's id of a row: its short letter, or 256 and up by its place.
int IdOf(const TOption& o) { return o.Short != 0 ? o.Short : 256 + int(&o - Options().data()); }

bool Takes(const TOption& o, unsigned jobs) { return o.Kind != TKind::Usage && (o.Jobs & jobs) != 0; }

const TOption* RowOf(int id, unsigned jobs)
{
    for (const TOption& o : Options())
        if (Takes(o, jobs) && IdOf(o) == id)
            return &o;
    return nullptr;
}

std::vector<option> LongOptions(unsigned jobs)
{
    std::vector<option> table;
    for (const TOption& o : Options())
        if (Takes(o, jobs))
            table.push_back({o.Name.data(), o.Kind == TKind::Flag ? no_argument : required_argument, nullptr, IdOf(o)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

std::string ShortOptions(unsigned jobs)
{
    // "+" stops at the first operand, ":" reports a missing value apart
    // from an unknown option.
    std::string letters = "+:";
    for (const TOption& o : Options())
        if (Takes(o, jobs) && o.Short != 0)
            letters.append(1, o.Short).append(o.Kind == TKind::Flag ? "" : ":");
    return letters;
}

std::string OptionName(int id, unsigned jobs)
{
    const TOption* o = RowOf(id, jobs);
    return o != nullptr ? "--" + std::string(o->Name) : std::string{'-', char(id)};
}

std::string Dashed(std::string_view field) { return "--" + std::string(field); }

// A flag's value is that it is given.
std::string DashedWithValue(std::string_view field, std::string_view value)
{
    const TOption* o = FindOption(field);
    return o != nullptr && o->Kind == TKind::Flag ? Dashed(field) : Dashed(field) + " " + std::string(value);
}

} // namespace

std::string ToolMessage(std::string_view program, const TError& e)
{
    const std::string subject = e.HasValue ? Dashed(e.Field) + " " + Quote(e.Value) + ": " : "";
    return std::string(program) + ": " + subject + Spell(e.Reason, {Dashed, DashedWithValue});
}

std::string ParseCommandLine(std::string_view program, const std::vector<std::string>& args, TRequest& r)
{
    const std::string name(program);
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.push_back(name);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const unsigned jobs = r.Front;
    const std::vector<option> longOptions = LongOptions(jobs);
    const std::string shortOptions = ShortOptions(jobs);
    const auto unknown = [&](const std::string& word) {
        return name + ": unknown option " + Quote(word) + " (see --help)";
    };
    // getopt keeps its place in globals: 0 starts it afresh.
    optind = 0;
    opterr = 0;
    const int argc = int(argv.size() - 1);
    // The first complaint is the one reported, but the words after it are
    // still read: --help anywhere wins over any of them.
    std::string error;
    for (;;) {
        const int id = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (id == -1)
            break;
        std::string complaint;
        if (id == ':') {
            complaint = name + ": " + OptionName(optopt, jobs) + " needs a value";
        } else if (id == '?') {
            // getopt names an unknown long option by 0, an unknown short one
            // by its letter, and a known long option given a value by its id.
            // optind may still point past the previous word inside a cluster
            // of short options, so the word itself decides nothing.
            if (optopt == 0)
                complaint = unknown(argv[optind - 1]);
            else if (RowOf(optopt, jobs) != nullptr)
                complaint = name + ": " + OptionName(optopt, jobs) + " takes no value";
            else
                complaint = unknown(std::string{'-', char(optopt)});
        } else if (const TError e = SetField(r, *RowOf(id, jobs), optarg != nullptr ? optarg : "")) {
            complaint = ToolMessage(program, e);
        }
        if (error.empty())
            error = complaint;
    }
    if (r.Given.Help) {
        Finish(r);
        return {};
    }
    if (!error.empty())
        return error;
    if (optind < argc)
        return name + ": unexpected argument " + Quote(argv[optind]) + " (see --help)";
    const TError e = Finish(r);
    return e ? ToolMessage(program, e) : std::string();
}

// The rows as --help lists them: the left column 20 wide, the help's
// further lines under its first.
std::string OptionHelp(unsigned jobs)
{
    constexpr size_t Column = 20;
    const std::string indent(2 + Column, ' ');
    std::string s;
    for (const TOption& o : Options()) {
        if ((o.Jobs & jobs) == 0)
            continue;
        if (!o.Section.empty())
            s.append("\n").append(o.Section).append("\n");
        const std::string label = !o.Label.empty()    ? std::string(o.Label)
                                  : o.Metavar.empty() ? Dashed(o.Name)
                                                      : Dashed(o.Name) + " " + std::string(o.Metavar);
        s += "  " + label;
        if (label.size() < Column - 1)
            s += std::string(Column - label.size(), ' ');
        else
            s.append(o.Kind == TKind::Usage ? "   " : "\n")
                .append(o.Kind == TKind::Usage ? "" : indent); // a further use runs on
        for (const char c : o.Help)
            (c == '\n' ? s.append("\n").append(indent) : s.append(1, c));
        s += "\n";
    }
    return s;
}

} // namespace zandor
