#pragma once
// A man page's OPTIONS section, for the checks of a tool's options against
// it.
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// troff spells a minus as \-.
inline std::string Troff(std::string_view text)
{
    std::string s;
    for (const char c : text)
        s += c == '-' ? std::string("\\-") : std::string(1, c);
    return s;
}

// An option's entry as the pages write it: .BI \-\-name " METAVAR", or the
// flag's \-\-name.
inline std::string ManTag(std::string_view name, std::string_view metavar)
{
    return metavar.empty() ? "\\-\\-" + Troff(name) : ".BI \\-\\-" + Troff(name) + " \" " + std::string(metavar) + "\"";
}

// The lines of the page's OPTIONS section that follow a .TP: one per entry.
inline std::vector<std::string> ManEntries(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> entries;
    bool options = false, tagged = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0)
            options = line == ".SH OPTIONS";
        else if (options && tagged)
            entries.push_back(line);
        tagged = options && line == ".TP";
    }
    return entries;
}

// The first long option an entry names, as typed; "" when none.
inline std::string ManOption(const std::string& entry)
{
    const size_t at = entry.find("\\-\\-");
    std::string name;
    for (size_t i = at == entry.npos ? entry.size() : at + 4; i < entry.size();) {
        if (entry.compare(i, 2, "\\-") == 0) {
            name += '-';
            i += 2;
        } else if (entry[i] >= 'a' && entry[i] <= 'z') {
            name += entry[i++];
        } else {
            break;
        }
    }
    return name;
}
