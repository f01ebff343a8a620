#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <streambuf>

#include "csv/CsvWriter.h"

using zandor::TCsvWriter;

namespace {

std::string Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Written(double value, bool g17)
{
    std::ostringstream out;
    TCsvWriter w(out);
    g17 ? w.G17(value) : w.G9(value);
    w.Flush();
    return out.str();
}

// The tool promises printf's text: the integer shortcut and to_chars must
// both agree with it, at the edges and on random singles and doubles.
TEST(CsvWriter, NumbersReadExactlyAsPrintfWouldWriteThem)
{
    std::vector<double> values{0.0,       -0.0,
                               1,         -60,
                               70,        0.7f,
                               0.03f,     1e-6f,
                               999999999, 1e9,
                               -1e9,      123456789.5,
                               1e16,      99999999999999984.0,
                               1e17,      1e-300,
                               5e-324,    1.7976931348623157e308,
                               1000.25};
    std::mt19937_64 random(12);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(
            double(std::bit_cast<float>((std::uint32_t(random()) & 0x7f7fffffu) | (i % 2 ? 0x80000000u : 0))));
        values.push_back(std::uniform_real_distribution<double>(-2000, 2000)(random));
        values.push_back(double(std::int64_t(random() % 4000000000ULL) - 2000000000));
    }
    for (const double v : values) {
        ASSERT_EQ(Written(v, false), Printf("%.9g", v)) << v;
        ASSERT_EQ(Written(v, true), Printf("%.17g", v)) << v;
    }
}

TEST(CsvWriter, LongTextGoesOutWhole)
{
    std::ostringstream out;
    TCsvWriter w(out, 1000);
    const std::string text(5000, 'x');
    w.Text(text);
    EXPECT_TRUE(w.Flush());
    EXPECT_EQ(out.str(), text);
}

// A sink that takes nothing: every write fails.
class TRefusingBuf : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    int overflow(int) override { return traits_type::eof(); }
};

// After a failed write the writer keeps taking rows and text of any length
// without writing past its buffer (the sanitizer build sees any overrun).
TEST(CsvWriter, KeepsToItsBufferAfterAFailedWrite)
{
    TRefusingBuf buf;
    std::ostream out(&buf);
    TCsvWriter w(out, 1000);
    w.Text(std::string(2000, 'x'));
    EXPECT_TRUE(w.Failed());
    for (int i = 0; i < 100; ++i) {
        w.Text(std::string(5000, 'y'));
        w.Int(-1234567890123).Char(',').G17(-1.2345678901234567e-300).Char(',').G9(3.4e38).Char('\n');
        EXPECT_FALSE(w.EndRow());
    }
    for (int i = 0; i < 5000; ++i)
        w.Char('z'); // a row far past the slack, with no EndRow
    EXPECT_FALSE(w.Flush());
    EXPECT_EQ(w.ErrorText().rfind("write error", 0), 0u);
}

} // namespace
