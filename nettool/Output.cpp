#include "nettool/Output.h"

#include <hdf5.h>
#include <unistd.h>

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
    bool Flush()
    {
        if (!Buffer.empty() && std::fwrite(Buffer.data(), 1, Buffer.size(), Out) != Buffer.size()) {
            Errno = errno;
            return false;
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

class THdf5Writer : public TSpikeWriter {
public:
    // A new file, or (rows not null) the partial one a checkpoint left.
    THdf5Writer(const std::string& path, const std::string& partial, const THdf5Attributes& a,
                const std::vector<std::uint64_t>* rows)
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
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        Grow[gTimes].Used = Grow[gNeurons].Used = true;
        Grow[gV].Used = a.RecordV;
        Grow[gU].Used = a.RecordU;
        for (int g = gUpdateTimes; g < gCount; ++g)
            Grow[g].Used = a.PlasticSynapses > 0;
        if (rows) {
            Reopen(*rows);
            return;
        }
        hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
        H5Pset_obj_track_times(fcpl, false);
        File = H5Fcreate(Part.c_str(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
        H5Pclose(fcpl);
        if (File < 0) {
            Failed = "cannot create " + Part;
            return;
        }
        if (a.PlasticSynapses > 0)
            for (const char* group : {"synapses", "updates", "snapshots"}) {
                const hid_t g = H5Gcreate2(File, group, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
                if (g < 0)
                    Failed = "cannot write " + Part;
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
        WriteFixed("synapses/pre", H5T_STD_U32LE, H5T_NATIVE_UINT32, pre.data(), pre.size());
        WriteFixed("synapses/post", H5T_STD_U32LE, H5T_NATIVE_UINT32, post.data(), post.size());
        WriteFixed("synapses/delay_ms", H5T_STD_U16LE, H5T_NATIVE_UINT16, delay.data(), delay.size());
        WriteFixed("synapses/plastic", H5T_STD_U8LE, H5T_NATIVE_UINT8, plastic.data(), plastic.size());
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
        WriteFixed("synapses/weight", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, weights.data(), weights.size());
        return Failed.empty();
    }

    bool Checkpoint(std::vector<std::uint64_t>& rows) override
    {
        if (!Failed.empty() || !Flush())
            return false;
        rows.assign(gCount, 0);
        for (int g = 0; g < gCount; ++g)
            rows[std::size_t(g)] = Grow[g].Used ? RowsOf(Grow[g].Id) : 0;
        // On disk, not only handed to the system: the checkpoint will say
        // these rows are there.
        void* handle = nullptr;
        if (H5Fflush(File, H5F_SCOPE_GLOBAL) < 0 || H5Fget_vfd_handle(File, H5P_DEFAULT, &handle) < 0 || !handle
            || fsync(*static_cast<int*>(handle)) != 0) {
            Failed = "cannot write " + Part;
            return false;
        }
        return true;
    }

    void Keep() override
    {
        if (Renamed || File < 0)
            return;
        Flush();
        CloseAll();
        Renamed = true; // the partial file stays
    }

    bool Finish() override
    {
        if (!Failed.empty() || !Flush())
            return false;
        SetNumberAttr("duration_ms", Attr.Duration);
        const herr_t closed = CloseAll();
        if (closed < 0 || !Failed.empty()) {
            Failed = "cannot write " + Part;
            return false;
        }
        if (std::rename(Part.c_str(), Path.c_str()) != 0) {
            Failed = "cannot rename to " + Path + ": " + std::strerror(errno);
            std::remove(Part.c_str());
            return false;
        }
        Renamed = true;
        return true;
    }

    void Abandon() override
    {
        if (Renamed || File < 0)
            return;
        CloseAll();
        std::remove(Part.c_str());
        Renamed = true; // nothing left to drop
    }

    std::string Error() const override { return Failed.empty() ? "write error" : Failed; }
    bool Good() const override { return Failed.empty(); }
    std::string Partial() const override { return Part; }

private:
    void Reopen(const std::vector<std::uint64_t>& rows)
    {
        File = H5Fopen(Part.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
        if (File < 0) {
            Failed = "cannot open " + Part + " to go on writing it";
            return;
        }
        for (int g = 0; g < gCount && Failed.empty(); ++g) {
            TGrowing& d = Grow[g];
            if (!d.Used)
                continue;
            d.Id = H5Dopen2(File, d.Name, H5P_DEFAULT);
            hsize_t dims[2] = {std::size_t(g) < rows.size() ? rows[std::size_t(g)] : 0, d.Columns};
            if (d.Id < 0 || std::size_t(g) >= rows.size() || RowsOf(d.Id) < dims[0] || H5Dset_extent(d.Id, dims) < 0)
                Failed = Part + ": not the file the checkpoint left";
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

    bool Append(TGrowing& g)
    {
        if (g.Buffer.empty())
            return true;
        const std::size_t columns = g.Columns;
        const int rank = columns ? 2 : 1;
        const hsize_t rows = columns ? g.Values() / columns : g.Values();
        const hsize_t at = RowsOf(g.Id);
        hsize_t grown[2] = {at + rows, columns}, start[2] = {at, 0}, count[2] = {rows, columns};
        bool ok = H5Dset_extent(g.Id, grown) >= 0;
        hid_t space = H5Dget_space(g.Id);
        hid_t mem = H5Screate_simple(rank, count, nullptr);
        ok = ok && H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0
             && H5Dwrite(g.Id, g.MemType, mem, space, H5P_DEFAULT, g.Buffer.data()) >= 0;
        H5Sclose(mem);
        H5Sclose(space);
        g.Buffer.clear();
        return ok;
    }

    bool Flush()
    {
        if (!Failed.empty())
            return false;
        for (TGrowing& g : Grow)
            if (g.Used && !Append(g)) {
                Failed = "cannot write " + Part;
                return false;
            }
        return true;
    }

    void WriteFixed(const char* name, hid_t fileType, hid_t memType, const void* data, std::size_t size)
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
        if (d < 0 || (size > 0 && H5Dwrite(d, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) < 0))
            Failed = "cannot write " + Part;
        if (d >= 0)
            H5Dclose(d);
        H5Pclose(dcpl);
        H5Sclose(space);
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
            Failed = "cannot write " + Part;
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
            Failed = "cannot write " + Part;
        if (at >= 0)
            H5Aclose(at);
        H5Sclose(space);
    }

    // A resumed run may end later than the first piece said.
    void SetNumberAttr(const char* name, std::uint64_t value)
    {
        const hid_t at = H5Aopen(File, name, H5P_DEFAULT);
        if (at < 0 || H5Awrite(at, H5T_NATIVE_UINT64, &value) < 0)
            Failed = "cannot write " + Part;
        if (at >= 0)
            H5Aclose(at);
    }

    herr_t CloseAll()
    {
        herr_t r = 0;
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
    hid_t File = -1;
    std::array<TGrowing, gCount> Grow;
    std::string Failed;
    bool Renamed = false;
};

} // namespace

std::unique_ptr<TSpikeWriter> MakeCsvWriter(std::FILE* out, bool header)
{
    return std::make_unique<TCsvWriter>(out, header);
}

std::unique_ptr<TSpikeWriter> MakeHdf5Writer(const std::string& path, const THdf5Attributes& attributes)
{
    return std::make_unique<THdf5Writer>(path, path + ".part-" + std::to_string(getpid()), attributes, nullptr);
}

std::unique_ptr<TSpikeWriter> ResumeHdf5Writer(const std::string& path, const std::string& partial,
                                               const THdf5Attributes& attributes,
                                               const std::vector<std::uint64_t>& rows)
{
    return std::make_unique<THdf5Writer>(path, partial, attributes, &rows);
}
