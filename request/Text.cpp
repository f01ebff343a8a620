/*
 * Turns numbers, quoted values and grid points into short text for messages. Quote hands Cut an
 * escaping callback, Cut applies the length limit, and Printf writes the hex form of control
 * characters.
 */
#include "request/Text.h"

#include <cstdio>

namespace zandor {

std::string Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Cut(std::string_view text, std::string start, const std::function<void(std::string&, char)>& put)
{
    std::string out = std::move(start);
    size_t i = 0;
    // The size is tested before each put and counts start too, so one escape can run past the
    // limit: 59 characters and a \x1b give 63.
    for (; i < text.size() && out.size() < KeepChars; ++i)
        put(out, text[i]);
    // Continuation bytes have the bits 10xxxxxx and are copied past the limit without put, which
    // completes a character whose first byte was the last one taken.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        out += text[i++];
    return i < text.size() ? out + "..." : out;
}

std::string Quote(std::string_view text)
{
    return Cut(text, "'",
               [](std::string& q, char c) {
                   const unsigned char ch = c;
                   if (ch == '\n')
                       q += "\\n";
                   else if (ch == '\t')
                       q += "\\t";
                   else if (ch == '\\' || ch == '\'')
                       q += {'\\', c};
                   else if (ch < 0x20 || ch == 0x7f)
                       q += Printf("\\x%02x", ch);
                   else
                       q += c;
               })
           + "'";
}

std::string AxisColumn(const TGridAxis& axis) { return axis.Name == "current" ? "current_pA" : axis.Name; }

std::string PointText(const TGrid& grid, const std::array<float, MaxGridAxes>& at)
{
    std::string text;
    for (size_t k = 0; k < grid.Axes.size(); ++k) {
        char value[40];
        std::snprintf(value, sizeof value, "%.9g", double(at[k]));
        const bool current = grid.Axes[k].Name == "current";
        text += (k > 0 ? ", " : "") + (current ? std::string(value) + " pA" : grid.Axes[k].Name + "=" + value);
    }
    return text;
}

} // namespace zandor
