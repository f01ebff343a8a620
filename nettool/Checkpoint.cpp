/*
 * Flattens a run's state into one byte string and restores it: magic, format number, the fields in
 * a fixed order, then an 8-byte hash of everything before it. Values are stored as raw memory with
 * no field names, so the sequence of Put calls in WriteCheckpoint and PutRecord must stay the
 * mirror of the Get calls in ReadCheckpoint and GetRecord; a change to either needs a new Format.
 * Reading checks magic, hash and format before it fills a field. RunIdentity and
 * NetworkFingerprint yield the values that the caller compares to decide whether a checkpoint
 * belongs to its run.
 */
#include "nettool/Checkpoint.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr char Magic[8] = {'Z', 'A', 'N', 'D', 'O', 'R', 'C', 'K'};
// 2: the output's partial file is a spool, its length the one row.
constexpr std::uint32_t Format = 2;

// FNV-1a over bytes: enough to tell a damaged or foreign file, not a secret.
class THash {
public:
    void Add(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            Value = (Value ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void Add(const std::vector<T>& v)
    {
        // The length goes in before the elements, so that columns {1,2},{3} and {1},{2,3} hash
        // differently though their elements run on alike.
        const std::uint64_t n = v.size();
        Add(&n, sizeof n);
        Add(v.data(), v.size() * sizeof(T));
    }
    std::uint64_t Value = 0xcbf29ce484222325ull;
};

// Appends values as they lie in memory, so T must be trivially copyable and the bytes follow this
// machine's byte order. Vectors and strings are preceded by a 64-bit count, which TReader needs to
// find their end.
class TWriter {
public:
    template <class T>
    void Put(const T& x)
    {
        Bytes.append(reinterpret_cast<const char*>(&x), sizeof x);
    }
    template <class T>
    void Put(const std::vector<T>& v)
    {
        Put(std::uint64_t(v.size()));
        if (!v.empty())
            Bytes.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    }
    void Put(const std::string& s)
    {
        Put(std::uint64_t(s.size()));
        Bytes += s;
    }
    std::string Bytes;
};

// Walks the bytes from just past the magic up to End, which leaves out the trailing hash. At never
// passes End, so End - At cannot wrap. It keeps a reference: the string must outlive the reader.
class TReader {
public:
    TReader(const std::string& bytes, std::size_t end) : Bytes(bytes), End(end) {}
    template <class T>
    bool Get(T& x)
    {
        if (End - At < sizeof x)
            return false;
        std::memcpy(&x, Bytes.data() + At, sizeof x);
        At += sizeof x;
        return true;
    }
    template <class T>
    bool Get(std::vector<T>& v)
    {
        std::uint64_t n = 0;
        // Dividing avoids the overflow that n * sizeof(T) could have: with 80 bytes left and
        // 8-byte elements, n may be at most 10. It is checked before the resize, so a wild count
        // allocates nothing.
        if (!Get(n) || n > (End - At) / sizeof(T))
            return false;
        v.resize(n);
        if (n > 0) // an empty vector's data() may be null
            std::memcpy(v.data(), Bytes.data() + At, n * sizeof(T));
        At += n * sizeof(T);
        return true;
    }
    bool Get(std::string& s)
    {
        std::uint64_t n = 0;
        if (!Get(n) || n > End - At)
            return false;
        s.assign(Bytes, At, n);
        At += n;
        return true;
    }
    bool Done() const { return At == End; }

private:
    const std::string& Bytes;
    std::size_t At = sizeof Magic, End;
};

void PutRecord(TWriter& w, const net::TPlasticityRecord& r)
{
    w.Put(r.Neurons);
    w.Put(r.Every);
    w.Put(r.MaxWeight);
    w.Put(r.MeanWeight);
    w.Put(r.Spikes);
    w.Put(std::uint64_t(r.Histograms.size()));
    for (const auto& h : r.Histograms) {
        w.Put(h.Step);
        w.Put(h.Counts);
    }
}

bool GetRecord(TReader& in, net::TPlasticityRecord& r)
{
    std::uint64_t n = 0;
    if (!in.Get(r.Neurons) || !in.Get(r.Every) || !in.Get(r.MaxWeight) || !in.Get(r.MeanWeight) || !in.Get(r.Spikes)
        || !in.Get(n))
        return false;
    r.Histograms.clear();
    // n needs no bound of its own: the list grows by one histogram at a time, and a count too
    // large ends at the first Get that runs out of bytes.
    for (std::uint64_t i = 0; i < n; ++i) {
        net::TPlasticityRecord::THistogram h;
        if (!in.Get(h.Step) || !in.Get(h.Counts))
            return false;
        r.Histograms.push_back(std::move(h));
    }
    return true;
}

} // namespace

// The order of the columns and scalars is part of the result: changing it, or adding a field,
// makes existing checkpoints count as another network's.
std::uint64_t NetworkFingerprint(const net::TNetwork& n)
{
    THash h;
    const net::TCells& c = n.Cells;
    for (const auto* column : {&c.A, &c.B, &c.C, &c.D, &c.V0, &c.U0, &c.Sigma, &c.Current})
        h.Add(*column);
    const net::TSynapses& s = n.Synapses;
    h.Add(&s.MaxDelay, sizeof s.MaxDelay);
    h.Add(s.GroupStart);
    h.Add(s.Target);
    h.Add(s.Weight);
    h.Add(s.Plastic);
    for (const std::uint64_t x : {std::uint64_t(n.Noisy), std::uint64_t(n.First), n.Neurons(), n.Excitatory})
        h.Add(&x, sizeof x);
    h.Add(&n.Kick, sizeof n.Kick);
    return h.Value;
}

std::string WriteCheckpoint(const std::string& path, const TCheckpoint& c)
{
    TWriter w;
    w.Bytes.assign(Magic, sizeof Magic);
    w.Put(Format);
    w.Put(c.Version);
    w.Put(c.Run);
    w.Put(c.Network);
    const net::TState& s = c.State;
    w.Put(s.Step);
    w.Put(s.V);
    w.Put(s.U);
    w.Put(std::uint64_t(s.Recent.size()));
    for (const auto& r : s.Recent)
        w.Put(r);
    w.Put(s.Weight);
    w.Put(s.Change);
    w.Put(s.Depression);
    w.Put(s.Potentiation);
    w.Put(c.Partial);
    w.Put(c.Rows);
    PutRecord(w, c.Record);
    w.Put(c.Pending);
    // The hash is taken before it is appended, so it covers the magic and all fields but not
    // itself.
    THash h;
    h.Add(w.Bytes.data(), w.Bytes.size());
    w.Put(h.Value);

    // Beside the final name, on disk before it takes that name.
    const std::string part = path + ".part-" + std::to_string(getpid());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot write '" + part + "': " + std::strerror(errno);
    std::size_t done = 0;
    while (done < w.Bytes.size()) {
        // A write may take only some of the bytes; the next turn goes on from done.
        const ssize_t n = ::write(fd, w.Bytes.data() + done, w.Bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The reason is copied first, since close and unlink may change errno. A write of 0
            // bytes sets no errno, so it is reported as a full disk.
            const std::string why = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(part.c_str());
            return "cannot write '" + part + "': " + why;
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(part.c_str());
        return "cannot write '" + part + "': " + why;
    }
    // Both names are in one folder, so the rename replaces an older checkpoint in a single step:
    // until it succeeds, the older one stays whole.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(part.c_str());
        return "cannot rename '" + part + "' to '" + path + "': " + why;
    }
    return "";
}

void DropStaleParts(const std::string& path, const std::string& suffix)
{
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string stem = p.filename().string() + ".part-";
    std::error_code e;
    // If the folder cannot be opened, the iterator is already at its end and nothing is dropped.
    for (const fs::directory_entry& entry : fs::directory_iterator(p.parent_path().empty() ? "." : p.parent_path(), e)) {
        const std::string name = entry.path().filename().string();
        // For path a.h5 and suffix .h5 this keeps a.h5.part-77.h5 and passes over a.h5.part-77.
        // The <= demands at least one character between stem and suffix.
        if (name.size() <= stem.size() + suffix.size() || name.rfind(stem, 0) != 0
            || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = name.substr(stem.size(), name.size() - stem.size() - suffix.size());
        // Nine digits at most, 999999999, fit a 32-bit pid, so neither stol nor the cast can
        // overflow.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        // Signal 0 only asks whether the process exists. Just ESRCH means it is gone; EPERM means
        // it lives under another user, and its file stays.
        if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            fs::remove(entry.path(), e);
    }
}

std::string ReadCheckpoint(const std::string& path, TCheckpoint& c)
{
    // Only a regular file: a folder or a device (/dev/zero) is no checkpoint,
    // and is not read to find out.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const std::string why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return "cannot read '" + path + "': " + why;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return "'" + path + "': " + (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") + ", not a checkpoint";
    }
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    const int readErrno = errno;
    ::close(fd);
    if (got < bytes.size())
        return "cannot read '" + path + "': " + (got ? "cut short while read" : std::strerror(readErrno));
    const std::string bad = "'" + path + "': ";
    // At least 16 bytes, magic plus hash, so that the size - 8 below cannot wrap.
    if (bytes.size() < sizeof Magic + 8 || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return bad + "not a zandor-net checkpoint";
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + bytes.size() - 8, 8);
    THash h;
    h.Add(bytes.data(), bytes.size() - 8);
    // Up to the format check c is untouched; a failure after that may leave it partly filled, so
    // the caller must not use it then.
    if (h.Value != sum)
        return bad + "damaged or cut short";
    TReader in(bytes, bytes.size() - 8);
    std::uint32_t format = 0;
    std::uint64_t recent = 0;
    if (!in.Get(format) || format != Format)
        return bad + "written in another format";
    net::TState& s = c.State;
    // recent is bounded before it sizes the outer vector below; once a Get fails, the rest are
    // skipped and Recent is left empty.
    bool ok = in.Get(c.Version) && in.Get(c.Run) && in.Get(c.Network) && in.Get(s.Step) && in.Get(s.V) && in.Get(s.U)
              && in.Get(recent) && recent <= net::MaxDelayLimit;
    s.Recent.assign(ok ? recent : 0, {});
    for (auto& r : s.Recent)
        ok = ok && in.Get(r);
    // Done also refuses bytes left over after the last field.
    ok = ok && in.Get(s.Weight) && in.Get(s.Change) && in.Get(s.Depression) && in.Get(s.Potentiation)
         && in.Get(c.Partial) && in.Get(c.Rows) && GetRecord(in, c.Record) && in.Get(c.Pending) && in.Done();
    if (!ok)
        return bad + "damaged or cut short";
    return "";
}

// The same file however it is spelt from here: ./a.h5, a.h5 or its whole path.
std::string OutName(const std::string& out)
{
    std::error_code e;
    const std::filesystem::path whole = std::filesystem::absolute(out, e);
    return e ? out : whole.lexically_normal().string();
}

// The duration is left out, so a resumed run may be given a longer one. Only the output's name is
// made absolute; the cells and edges count as they were typed.
std::string RunIdentity(const zandor::TNetRequest& o)
{
    std::string r = "model=" + o.Model + " neurons=" + std::to_string(o.Neurons)
                    + " in-degree=" + std::to_string(o.InDegree) + " max-delay=" + std::to_string(o.MaxDelay)
                    + " seed=" + std::to_string(o.Seed) + " cells=" + o.Cells + " edges=" + o.Edges + " out=" + OutName(o.Out)
                    + " record=" + (o.RecordV ? "v" : "") + (o.RecordU ? "u" : "") + " of=";
    for (std::uint32_t n : o.Of)
        r += std::to_string(n) + ",";
    if (o.Plastic()) {
        char rule[256];
        // %a writes a double exactly, 1.0 as 0x1p+0, so rules that differ in the last bit differ
        // here too. Six such numbers of up to 24 characters, two of up to 20 digits and the words
        // come to about 212, within the buffer.
        std::snprintf(rule, sizeof rule, " stdp=%a,%a,%a,%a,%a,%a,%llu snapshot-every=%llu", o.Rule.Potentiation,
                      o.Rule.Depression, o.Rule.TraceDecay, o.Rule.Drift, o.Rule.AccumulatorDecay, o.Rule.MaxWeight,
                      (unsigned long long)o.Rule.Every, (unsigned long long)o.SnapshotEvery);
        r += rule;
    }
    return r;
}
