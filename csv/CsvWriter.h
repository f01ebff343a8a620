#pragma once
// Rows into one large buffer, numbers by std::to_chars: the same text as
// printf's %.9g / %.17g in the C locale, several times faster. The buffer
// goes out in large writes; the first failed write stops the writer, which
// from then on drops what it is given (it never writes past its buffer).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace zandor {

class TCsvWriter {
public:
    explicit TCsvWriter(std::ostream& out, size_t size = 1 << 16)
        : FOut(out), FSize(size + Slack), FBuf(new char[FSize])
    {}
    TCsvWriter(const TCsvWriter&) = delete;
    TCsvWriter& operator=(const TCsvWriter&) = delete;

    TCsvWriter& Int(long long value) { return Put(std::to_chars(Pos(), End(), value)); }
    // %.9g: reads back to the same single.
    TCsvWriter& G9(double value)
    {
        if (WholeBelow(value, 1e9))
            return Int((long long)value);
        return Put(std::to_chars(Pos(), End(), value, std::chars_format::general, 9));
    }
    // %.17g: reads back to the same double.
    TCsvWriter& G17(double value)
    {
        if (WholeBelow(value, 1e17))
            return Int((long long)value);
        return Put(std::to_chars(Pos(), End(), value, std::chars_format::general, 17));
    }
    // The shortest text that reads back to the same single.
    TCsvWriter& Shortest(float value) { return Put(std::to_chars(Pos(), End(), value)); }
    // The shortest text that reads back to the same double.
    TCsvWriter& Shortest(double value) { return Put(std::to_chars(Pos(), End(), value)); }
    TCsvWriter& Char(char c)
    {
        if (FUsed < FSize) // a row longer than the slack is a bug; it must not write past the buffer
            FBuf[FUsed++] = c;
        return *this;
    }
    TCsvWriter& Text(const std::string& s)
    {
        for (size_t at = 0; at < s.size() && EndRow(); at += Slack / 2) {
            const size_t n = std::min(s.size() - at, Slack / 2);
            std::memcpy(Pos(), s.data() + at, n);
            FUsed += n;
        }
        EndRow();
        return *this;
    }
    // Call after each row: writes the buffer out once it is nearly full, so
    // that one row's slack is always free. False once a write has failed.
    bool EndRow()
    {
        if (FUsed + Slack > FSize)
            Flush();
        return !FFailed;
    }
    bool Flush()
    {
        const size_t used = std::exchange(FUsed, 0);
        if (FFailed || used == 0)
            return !FFailed;
        errno = 0;
        FOut.write(FBuf.get(), std::streamsize(used));
        FOut.flush();
        if (!FOut) {
            FFailed = true;
            FErrno = errno;
        }
        return !FFailed;
    }
    bool Failed() const { return FFailed; }
    // "write error" with the system's reason, when it gave one.
    std::string ErrorText() const
    {
        return FErrno != 0 ? std::string("write error: ") + std::strerror(FErrno) : "write error";
    }

private:
    // Room kept free for one row; no row is longer.
    static constexpr size_t Slack = 512;
    std::ostream& FOut;
    size_t FSize;
    std::unique_ptr<char[]> FBuf;
    size_t FUsed = 0;
    bool FFailed = false;
    int FErrno = 0;

    // %g prints these as plain integers; the precision path is slow for them.
    // -0 keeps its sign there, so it is left to to_chars.
    static bool WholeBelow(double value, double limit)
    {
        return value > -limit && value < limit && value == double((long long)value)
               && !(value == 0 && std::signbit(value));
    }
    char* Pos() { return FBuf.get() + FUsed; }
    char* End() { return FBuf.get() + FSize; }
    // The slack always has room; a failure could only come from a bug.
    TCsvWriter& Put(std::to_chars_result r)
    {
        if (r.ec == std::errc())
            FUsed = size_t(r.ptr - FBuf.get());
        return *this;
    }
};

} // namespace zandor
