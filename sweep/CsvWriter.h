#pragma once
// Rows into one large buffer, numbers by std::to_chars: the same text as
// printf's %.9g / %.17g in the C locale, several times faster. The buffer
// goes out in large writes; the first failed write stops the writer.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

class TCsvWriter {
public:
    explicit TCsvWriter(std::ostream& out, size_t size = 1 << 16) : FOut(out), FBuf(size + Slack) {}
    TCsvWriter(const TCsvWriter&) = delete;
    TCsvWriter& operator=(const TCsvWriter&) = delete;

    TCsvWriter& Int(long long value) { return Put(std::to_chars(Pos(), End(), value).ptr); }
    // %.9g: reads back to the same single.
    TCsvWriter& G9(double value) { return Put(std::to_chars(Pos(), End(), value, std::chars_format::general, 9).ptr); }
    // %.17g: reads back to the same double.
    TCsvWriter& G17(double value)
    {
        return Put(std::to_chars(Pos(), End(), value, std::chars_format::general, 17).ptr);
    }
    TCsvWriter& Char(char c)
    {
        FBuf[FUsed++] = c;
        return *this;
    }
    TCsvWriter& Text(const std::string& s)
    {
        for (size_t at = 0; at < s.size(); at += Slack / 2) {
            const size_t n = std::min(s.size() - at, Slack / 2);
            std::memcpy(Pos(), s.data() + at, n);
            FUsed += n;
            EndRow();
        }
        return *this;
    }
    // Call after each row: writes the buffer out once it is nearly full.
    // False once a write has failed.
    bool EndRow()
    {
        if (FUsed + Slack > FBuf.size())
            Flush();
        return !FFailed;
    }
    bool Flush()
    {
        if (FFailed || FUsed == 0)
            return !FFailed;
        errno = 0;
        FOut.write(FBuf.data(), std::streamsize(FUsed));
        FOut.flush();
        FUsed = 0;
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
    std::vector<char> FBuf;
    size_t FUsed = 0;
    bool FFailed = false;
    int FErrno = 0;

    char* Pos() { return FBuf.data() + FUsed; }
    char* End() { return FBuf.data() + FBuf.size(); }
    TCsvWriter& Put(char* end)
    {
        FUsed = size_t(end - FBuf.data());
        return *this;
    }
};
