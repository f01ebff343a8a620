#include "nettool/Output.h"

#include <fcntl.h>
#include <hdf5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

class TCsvWriter : public TSpikeWriter {
public:
    TCsvWriter(std::FILE* out, bool header) : Out(out)
    {
        if (header)
            Buffer = "t_ms,neuron\n";
    }
    bool Add(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double>,
             std::span<const double>) override
    {
        if (spikes.empty())
            return true;
        char t[24];
        const std::size_t tl = std::size_t(std::to_chars(t, t + sizeof t, step).ptr - t);
        for (std::uint32_t n : spikes) {
            char line[48];
            std::memcpy(line, t, tl);
            line[tl] = ',';
            char* end = std::to_chars(line + tl + 1, line + sizeof line, n).ptr;
            *end++ = '\n';
            Buffer.append(line, end);
        }
        return Buffer.size() < (1u << 16) || Flush();
    }
    bool Finish() override { return Flush() && std::fflush(Out) == 0 && !std::ferror(Out); }
    std::string Error() const override { return Errno ? std::strerror(Errno) : "write error"; }

private:
    // Whole rows or none: a write a signal cut short goes on where it
    // stopped, so an interrupted run's last row is never torn.
    bool Flush()
    {
        for (std::size_t done = 0; done < Buffer.size();) {
            errno = 0;
            done += std::fwrite(Buffer.data() + done, 1, Buffer.size() - done, Out);
            if (done < Buffer.size() && errno != EINTR) {
                Errno = errno;
                return false;
            }
            std::clearerr(Out);
        }
        Buffer.clear();
        return true;
    }
    std::FILE* Out;
    std::string Buffer;
    int Errno = 0;
};

constexpr hsize_t Chunk = 1 << 16;

// A dataset that grows by rows as the run goes: its rows wait in Buffer
// until a chunk's worth is there.
struct TGrowing {
    TGrowing(const char* name, hid_t fileType, hid_t memType, std::size_t size, std::size_t columns)
        : Name(name), FileType(fileType), MemType(memType), Size(size), Columns(columns)
    {}
    const char* Name;
    hid_t FileType, MemType;
    std::size_t Size;    // bytes per value
    std::size_t Columns; // 0: one value per row
    bool Used = false;
    hid_t Id = -1;
    std::vector<unsigned char> Buffer;
    template <class T>
    void Add(const T& value)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        Buffer.insert(Buffer.end(), p, p + sizeof value);
    }
    template <class T>
    void Add(std::span<const T> values)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(values.data());
        Buffer.insert(Buffer.end(), p, p + values.size_bytes());
    }
    std::size_t Values() const { return Buffer.size() / Size; }
};

enum { gTimes, gNeurons, gV, gU, gUpdateTimes, gMeanWeight, gUpdateSpikes, gSnapshotTimes, gSnapshotWeights, gCount };

// The datasets written once, whole.
struct TFixed {
    const char* Name;
    hid_t FileType, MemType;
    std::size_t Size;
};
enum { fPre, fPost, fDelay, fPlastic, fWeight, fCount };
// Made on first use: HDF5's type names start the library.
const TFixed& Fixed(unsigned f)
{
    static const TFixed fixed[fCount] = {{"synapses/pre", H5T_STD_U32LE, H5T_NATIVE_UINT32, 4},
                                         {"synapses/post", H5T_STD_U32LE, H5T_NATIVE_UINT32, 4},
                                         {"synapses/delay_ms", H5T_STD_U16LE, H5T_NATIVE_UINT16, 2},
                                         {"synapses/plastic", H5T_STD_U8LE, H5T_NATIVE_UINT8, 1},
                                         {"synapses/weight", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 8}};
    return fixed[f];
}

// A file whose close failed (a full disk) crashes HDF5's own closing of it
// at exit: the files are closed here, or dropped, and HDF5 is told so
// before anything starts it.
void StartHdf5()
{
    static const bool started = H5dont_atexit() >= 0;
    (void)started;
}
// A fixed dataset's record in the spool: after the growing ones'.
constexpr unsigned FixedRecord = 16;

// HDF5 prints its own error stack, for each thread that errs, unless told
// not to in that thread: the runs write from the engine's threads, and a
// failure is said once, by this writer.
void Quiet()
{
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

constexpr char SpoolMagic[8] = {'Z', 'A', 'N', 'D', 'O', 'R', 'S', 'P'};

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size, std::uint64_t at)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        at += std::uint64_t(n);
        size -= std::size_t(n);
    }
    return true;
}

// A run that checkpoints writes its datasets' bytes here, to a file that is
// only ever appended to: a checkpoint notes its length, and a resume cuts it
// back to that, whatever a crash left after it. The HDF5 file is made from it
// at the end. (HDF5 rewrites chunks and its own records in place, so a file
// it was writing when killed cannot be trusted up to any point.) Each record:
// 8 bytes, the dataset in the top byte and the length below, then the bytes.
class TSpool {
public:
    ~TSpool() { Close(); }
    bool Create(const std::string& path)
    {
        Path = path;
        Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (Fd < 0 || !WriteAll(Fd, SpoolMagic, sizeof SpoolMagic))
            return Fail("cannot write");
        Length = sizeof SpoolMagic;
        return true;
    }
    // Cut back to what a checkpoint says was there.
    bool Reopen(const std::string& path, std::uint64_t length)
    {
        Path = path;
        Fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (Fd < 0)
            return Fail("cannot open");
        struct stat st {};
        char magic[sizeof SpoolMagic] = {};
        if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) < length
            || length < sizeof SpoolMagic || !ReadAll(Fd, magic, sizeof magic, 0)
            || std::memcmp(magic, SpoolMagic, sizeof magic) != 0) {
            Failed = "'" + path + "': not the partial file the checkpoint left";
            return false;
        }
        if (::ftruncate(Fd, off_t(length)) != 0 || ::lseek(Fd, off_t(length), SEEK_SET) < 0)
            return Fail("cannot write");
        Length = length;
        return true;
    }
    bool Put(unsigned id, const void* data, std::size_t size)
    {
        if (!Failed.empty())
            return false;
        const std::uint64_t head = std::uint64_t(id) << 56 | std::uint64_t(size);
        if (!WriteAll(Fd, &head, sizeof head) || !WriteAll(Fd, data, size))
            return Fail("cannot write");
        Length += sizeof head + size;
        return true;
    }
    bool Sync() { return Failed.empty() && (::fsync(Fd) == 0 || Fail("cannot write")); }
    // Hands each record to `take` (id, its bytes in pieces, where the piece
    // starts in the record, the record's length), in the order written.
    template <class F>
    bool Replay(F take)
    {
        std::vector<unsigned char> piece(1 << 20);
        std::uint64_t at = sizeof SpoolMagic;
        while (at < Length) {
            std::uint64_t head = 0;
            if (Length - at < sizeof head || !ReadAll(Fd, &head, sizeof head, at))
                return Damaged();
            at += sizeof head;
            const unsigned id = unsigned(head >> 56);
            const std::uint64_t size = head & ((std::uint64_t(1) << 56) - 1);
            if (size > Length - at)
                return Damaged();
            std::uint64_t done = 0;
            do { // an empty record is handed on too: an empty dataset
                const std::size_t n = std::size_t(std::min<std::uint64_t>(piece.size(), size - done));
                if (!ReadAll(Fd, piece.data(), n, at + done))
                    return Damaged();
                if (!take(id, std::span<const unsigned char>(piece.data(), n), done, size))
                    return Damaged();
                done += n;
            } while (done < size);
            at += size;
        }
        return true;
    }
    void Close()
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
    std::uint64_t Length = 0;
    std::string Path, Failed;

private:
    bool Fail(const char* what)
    {
        Failed = std::string(what) + " " + Path + ": " + std::strerror(errno);
        return false;
    }
    bool Damaged()
    {
        Failed = Path + ": damaged";
        return false;
    }
    int Fd = -1;
};

class THdf5Writer : public TSpikeWriter {
public:
    enum EMode { Direct, Spooled, Resumed };
    // The file itself, or a spool of it made anew or gone on with from where
    // a checkpoint left it (`rows`: the spool's length there).
    THdf5Writer(const std::string& path, const std::string& partial, const THdf5Attributes& a, EMode mode,
                std::uint64_t length = 0)
        : Path(path), Part(partial), Attr(a),
          Grow{{{"t_ms", H5T_STD_I64LE, H5T_NATIVE_INT64, 8, 0},
                {"neuron", H5T_STD_U32LE, H5T_NATIVE_UINT32, 4, 0},
                {"v", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 8, a.Recorded.size()},
                {"u", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 8, a.Recorded.size()},
                {"updates/t_ms", H5T_STD_I64LE, H5T_NATIVE_INT64, 8, 0},
                {"updates/mean_weight", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 8, 0},
                {"updates/spikes", H5T_STD_U64LE, H5T_NATIVE_UINT64, 8, 0},
                {"snapshots/t_ms", H5T_STD_I64LE, H5T_NATIVE_INT64, 8, 0},
                {"snapshots/weight", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, 8, a.PlasticSynapses}}}
    {
        Quiet();
        Grow[gTimes].Used = Grow[gNeurons].Used = true;
        Grow[gV].Used = a.RecordV;
        Grow[gU].Used = a.RecordU;
        for (int g = gUpdateTimes; g < gCount; ++g)
            Grow[g].Used = a.PlasticSynapses > 0;
        if (mode != Direct) {
            Spool = std::make_unique<TSpool>();
            if (!(mode == Spooled ? Spool->Create(Part) : Spool->Reopen(Part, length)))
                Failed = Spool->Failed;
            return;
        }
        hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
        H5Pset_obj_track_times(fcpl, false);
        File = H5Fcreate(Part.c_str(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
        H5Pclose(fcpl);
        if (File < 0) {
            Failed = "cannot create " + Part + ": " + std::strerror(errno);
            return;
        }
        if (a.PlasticSynapses > 0)
            for (const char* group : {"synapses", "updates", "snapshots"}) {
                const hid_t g = H5Gcreate2(File, group, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
                if (g < 0)
                    Failed = CannotWrite();
                else
                    H5Gclose(g);
            }
        for (TGrowing& g : Grow)
            if (g.Used)
                g.Id = Extendible(g);
        if (!a.Recorded.empty())
            WriteFixed("recorded_neurons", H5T_STD_U32LE, H5T_NATIVE_UINT32, a.Recorded.data(), a.Recorded.size());
        StringAttr("model", a.Model);
        StringAttr("version", a.Version);
        StringAttr("command_line", a.CommandLine);
        NumberAttr("seed", a.Seed);
        NumberAttr("neurons", a.Neurons);
        NumberAttr("synapses", a.Synapses);
        NumberAttr("duration_ms", a.Duration);
    }
    ~THdf5Writer() override { Abandon(); }

    bool Add(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
             std::span<const double> u) override
    {
        if (!Failed.empty())
            return false;
        for (std::uint32_t n : spikes) {
            Grow[gTimes].Add(std::int64_t(step));
            Grow[gNeurons].Add(n);
        }
        if (Grow[gV].Used)
            Grow[gV].Add(v);
        if (Grow[gU].Used)
            Grow[gU].Add(u);
        return (Grow[gTimes].Values() < Chunk && Grow[gV].Values() < Chunk && Grow[gU].Values() < Chunk) || Flush();
    }

    bool Synapses(std::span<const std::uint32_t> pre, std::span<const std::uint32_t> post,
                  std::span<const std::uint16_t> delay, std::span<const std::uint8_t> plastic) override
    {
        Whole(fPre, pre.data(), pre.size());
        Whole(fPost, post.data(), post.size());
        Whole(fDelay, delay.data(), delay.size());
        Whole(fPlastic, plastic.data(), plastic.size());
        return Failed.empty();
    }

    bool Update(std::uint64_t step, double meanWeight, std::uint64_t spikes) override
    {
        Grow[gUpdateTimes].Add(std::int64_t(step));
        Grow[gMeanWeight].Add(meanWeight);
        Grow[gUpdateSpikes].Add(spikes);
        return Failed.empty();
    }

    bool Snapshot(std::uint64_t step, std::span<const double> weights) override
    {
        Grow[gSnapshotTimes].Add(std::int64_t(step));
        Grow[gSnapshotWeights].Add(weights);
        return Flush(); // a snapshot is a chunk's worth on its own
    }

    bool FinalWeights(std::span<const double> weights) override
    {
        Whole(fWeight, weights.data(), weights.size());
        return Failed.empty();
    }

    bool Checkpoint(std::vector<std::uint64_t>& rows) override
    {
        if (!Spool || !Flush())
            return false;
        // On disk, not only handed to the system: the checkpoint will say
        // these bytes are there.
        if (!Spool->Sync()) {
            Failed = Spool->Failed;
            return false;
        }
        rows.assign(1, Spool->Length);
        return true;
    }

    bool SpikesSoFar(const std::function<void(std::uint64_t, std::uint32_t)>& take) override
    {
        if (!Spool || !Failed.empty())
            return false;
        // Each neurons record pairs with the times record just before it.
        std::vector<unsigned char> times;
        const bool ok = Spool->Replay([&](unsigned id, std::span<const unsigned char> piece, std::uint64_t at,
                                          std::uint64_t size) {
            if (id == gTimes) {
                if (at == 0)
                    times.clear();
                times.insert(times.end(), piece.begin(), piece.end());
            } else if (id == gNeurons) {
                if (size / 4 != times.size() / 8)
                    return false;
                for (std::size_t k = 0; k < piece.size() / 4; ++k) {
                    std::int64_t t = 0;
                    std::uint32_t n = 0;
                    std::memcpy(&t, times.data() + (at / 4 + k) * 8, 8);
                    std::memcpy(&n, piece.data() + k * 4, 4);
                    take(std::uint64_t(t), n);
                }
            }
            return true;
        });
        if (!ok)
            Failed = Spool->Failed;
        return ok;
    }

    void Keep() override
    {
        if (Renamed)
            return;
        if (Spool)
            Spool->Close();
        else
            CloseAll();
        Renamed = true; // the partial file stays
    }

    bool Finish() override
    {
        if (!Failed.empty() || !Flush())
            return false;
        if (Spool)
            return FinishFromSpool();
        Quiet();
        errno = 0;
        SetNumberAttr("duration_ms", Attr.Duration);
        const herr_t closed = CloseAll();
        if (closed < 0 || !Failed.empty()) {
            Failed = CannotWrite();
            std::remove(Part.c_str());
            Renamed = true;
            return false;
        }
        if (std::rename(Part.c_str(), Path.c_str()) != 0) {
            Failed = "cannot rename to " + Path + ": " + std::strerror(errno);
            std::remove(Part.c_str());
            Renamed = true;
            return false;
        }
        Renamed = true;
        return true;
    }

    void Abandon() override
    {
        if (Renamed)
            return;
        if (Spool)
            Spool->Close();
        else
            CloseAll();
        std::remove(Part.c_str());
        Renamed = true; // nothing left to drop
    }

    std::string Error() const override { return Failed.empty() ? "write error" : Failed; }
    bool Good() const override { return Failed.empty(); }
    std::string Partial() const override { return Part; }

private:
    // Why, where the system said: HDF5 leaves errno as its write found it.
    std::string CannotWrite() const
    {
        return "cannot write " + Part + (errno ? std::string(": ") + std::strerror(errno) : "");
    }

    // The file made from the spool, beside the final name, then the spool
    // dropped. Should this be stopped, the spool is still there for a resume.
    bool FinishFromSpool()
    {
        THdf5Writer file(Path, Part + ".h5", Attr, Direct);
        const bool replayed = file.Good() && Spool->Replay([&](unsigned id, std::span<const unsigned char> piece,
                                                               std::uint64_t at, std::uint64_t size) {
            return id < gCount ? file.AddBytes(id, piece)
                   : id - FixedRecord < fCount ? file.WholeBytes(id - FixedRecord, piece, at, size)
                                               : false;
        });
        if (!replayed || !file.Flush() || !file.Finish()) {
            // Damage the spool's reader found, else the file's failure.
            Failed = !Spool->Failed.empty() && file.Good() ? Spool->Failed : file.Error();
            return false;
        }
        Spool->Close();
        std::remove(Part.c_str());
        Renamed = true;
        return true;
    }

    // Bytes of growing dataset g, as the spool kept them: whole chunks are
    // written, a part row waits for the rest.
    bool AddBytes(unsigned g, std::span<const unsigned char> piece)
    {
        TGrowing& d = Grow[g];
        if (!d.Used || !Failed.empty())
            return false;
        d.Buffer.insert(d.Buffer.end(), piece.begin(), piece.end());
        if (d.Values() >= Chunk && !Append(d)) {
            Failed = CannotWrite();
            return false;
        }
        return true;
    }

    // A piece of fixed dataset f, `at` bytes into its `size`.
    bool WholeBytes(unsigned f, std::span<const unsigned char> piece, std::uint64_t at, std::uint64_t size)
    {
        const TFixed& x = Fixed(f);
        if (size % x.Size != 0 || piece.size() % x.Size != 0 || !Failed.empty())
            return false;
        if (at == 0) {
            if (Open >= 0)
                H5Dclose(Open);
            Open = CreateFixed(x.Name, x.FileType, size / x.Size);
        }
        if (Open < 0)
            return false;
        if (!piece.empty() && !WriteRows(Open, x.MemType, 0, at / x.Size, piece.size() / x.Size, piece.data()))
            Failed = CannotWrite();
        if (at + piece.size() == size) {
            H5Dclose(Open);
            Open = -1;
        }
        return Failed.empty();
    }

    // A fixed dataset: into the spool, or the file.
    void Whole(unsigned f, const void* data, std::size_t count)
    {
        if (!Failed.empty())
            return;
        if (!Spool) {
            WriteFixed(Fixed(f).Name, Fixed(f).FileType, Fixed(f).MemType, data, count);
        } else if (!Spool->Put(FixedRecord + f, data, count * Fixed(f).Size)) {
            Failed = Spool->Failed;
        }
    }

    static hsize_t RowsOf(hid_t d)
    {
        hid_t space = H5Dget_space(d);
        hsize_t dims[2] = {0, 0};
        H5Sget_simple_extent_dims(space, dims, nullptr);
        H5Sclose(space);
        return dims[0];
    }

    hid_t Extendible(const TGrowing& g)
    {
        const std::size_t columns = g.Columns;
        const int rank = columns ? 2 : 1;
        hsize_t dims[2] = {0, columns}, max[2] = {H5S_UNLIMITED, columns};
        hsize_t chunk[2] = {columns ? std::max<hsize_t>(1, Chunk / columns) : Chunk, std::min<hsize_t>(columns, Chunk)};
        hid_t space = H5Screate_simple(rank, dims, max);
        hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_chunk(dcpl, rank, chunk);
        H5Pset_shuffle(dcpl);
        H5Pset_deflate(dcpl, 4);
        H5Pset_obj_track_times(dcpl, false);
        hid_t d = H5Dcreate2(File, g.Name, g.FileType, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
        H5Pclose(dcpl);
        H5Sclose(space);
        if (d < 0)
            Failed = "cannot create dataset " + std::string(g.Name);
        return d;
    }

    // `count` rows of `columns` (0: a vector) written at row `at`.
    static bool WriteRows(hid_t d, hid_t memType, std::size_t columns, hsize_t at, hsize_t count, const void* data)
    {
        const int rank = columns ? 2 : 1;
        hsize_t start[2] = {at, 0}, size[2] = {count, columns};
        hid_t space = H5Dget_space(d);
        hid_t mem = H5Screate_simple(rank, size, nullptr);
        const bool ok = H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, size, nullptr) >= 0
                        && H5Dwrite(d, memType, mem, space, H5P_DEFAULT, data) >= 0;
        H5Sclose(mem);
        H5Sclose(space);
        return ok;
    }

    // The buffer's whole rows go to the spool or the file; a part row (only
    // ever while replaying the spool) stays.
    bool Append(TGrowing& g)
    {
        const std::size_t columns = g.Columns;
        const std::size_t rowBytes = g.Size * (columns ? columns : 1);
        const hsize_t rows = g.Buffer.size() / rowBytes;
        if (rows == 0)
            return true;
        const std::size_t bytes = rows * rowBytes;
        bool ok;
        if (Spool) {
            ok = Spool->Put(unsigned(&g - Grow.data()), g.Buffer.data(), bytes);
        } else {
            const hsize_t at = RowsOf(g.Id);
            hsize_t grown[2] = {at + rows, columns};
            ok = H5Dset_extent(g.Id, grown) >= 0 && WriteRows(g.Id, g.MemType, columns, at, rows, g.Buffer.data());
        }
        g.Buffer.erase(g.Buffer.begin(), g.Buffer.begin() + std::ptrdiff_t(bytes));
        return ok;
    }

    bool Flush()
    {
        if (!Failed.empty())
            return false;
        Quiet();
        errno = 0;
        for (TGrowing& g : Grow)
            if (g.Used && !Append(g)) {
                Failed = Spool ? Spool->Failed : CannotWrite();
                return false;
            }
        return true;
    }

    hid_t CreateFixed(const char* name, hid_t fileType, std::size_t size)
    {
        hsize_t dims[1] = {size};
        hid_t space = H5Screate_simple(1, dims, nullptr);
        hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_obj_track_times(dcpl, false);
        if (size > Chunk) { // large tables compressed, as the spikes are
            const hsize_t chunk[1] = {Chunk};
            H5Pset_chunk(dcpl, 1, chunk);
            H5Pset_shuffle(dcpl);
            H5Pset_deflate(dcpl, 4);
        }
        hid_t d = H5Dcreate2(File, name, fileType, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
        H5Pclose(dcpl);
        H5Sclose(space);
        if (d < 0)
            Failed = CannotWrite();
        return d;
    }

    void WriteFixed(const char* name, hid_t fileType, hid_t memType, const void* data, std::size_t size)
    {
        Quiet();
        const hid_t d = CreateFixed(name, fileType, size);
        if (d >= 0 && size > 0 && H5Dwrite(d, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) < 0)
            Failed = CannotWrite();
        if (d >= 0)
            H5Dclose(d);
    }

    // Variable-length UTF-8, which h5py reads as str.
    void StringAttr(const char* name, const std::string& value)
    {
        hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, H5T_VARIABLE);
        H5Tset_cset(type, H5T_CSET_UTF8);
        hid_t space = H5Screate(H5S_SCALAR);
        hid_t at = H5Acreate2(File, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
        const char* text = value.c_str();
        if (at < 0 || H5Awrite(at, type, &text) < 0)
            Failed = CannotWrite();
        if (at >= 0)
            H5Aclose(at);
        H5Sclose(space);
        H5Tclose(type);
    }

    void NumberAttr(const char* name, std::uint64_t value)
    {
        hid_t space = H5Screate(H5S_SCALAR);
        hid_t at = H5Acreate2(File, name, H5T_STD_U64LE, space, H5P_DEFAULT, H5P_DEFAULT);
        if (at < 0 || H5Awrite(at, H5T_NATIVE_UINT64, &value) < 0)
            Failed = CannotWrite();
        if (at >= 0)
            H5Aclose(at);
        H5Sclose(space);
    }

    // A resumed run may end later than the first piece said.
    void SetNumberAttr(const char* name, std::uint64_t value)
    {
        const hid_t at = H5Aopen(File, name, H5P_DEFAULT);
        if (at < 0 || H5Awrite(at, H5T_NATIVE_UINT64, &value) < 0)
            Failed = CannotWrite();
        if (at >= 0)
            H5Aclose(at);
    }

    herr_t CloseAll()
    {
        Quiet();
        herr_t r = 0;
        if (Open >= 0)
            r |= H5Dclose(Open);
        Open = -1;
        for (TGrowing& g : Grow)
            if (g.Id >= 0) {
                r |= H5Dclose(g.Id);
                g.Id = -1;
            }
        if (File >= 0) {
            r |= H5Fclose(File);
            File = -1;
        }
        return r;
    }

    std::string Path, Part;
    THdf5Attributes Attr;
    hid_t File = -1, Open = -1;
    std::array<TGrowing, gCount> Grow;
    std::unique_ptr<TSpool> Spool;
    std::string Failed;
    bool Renamed = false;
};

} // namespace

std::unique_ptr<TSpikeWriter> MakeCsvWriter(std::FILE* out, bool header)
{
    return std::make_unique<TCsvWriter>(out, header);
}

std::unique_ptr<TSpikeWriter> MakeHdf5Writer(const std::string& path, const THdf5Attributes& attributes,
                                             bool checkpoints)
{
    StartHdf5();
    return std::make_unique<THdf5Writer>(path, path + ".part-" + std::to_string(getpid()), attributes,
                                         checkpoints ? THdf5Writer::Spooled : THdf5Writer::Direct);
}

std::unique_ptr<TSpikeWriter> ResumeHdf5Writer(const std::string& path, const std::string& partial,
                                               const THdf5Attributes& attributes,
                                               const std::vector<std::uint64_t>& rows)
{
    StartHdf5();
    return std::make_unique<THdf5Writer>(path, partial, attributes, THdf5Writer::Resumed,
                                         rows.size() == 1 ? rows[0] : 0);
}
