#include "nettool/Output.h"

#include <hdf5.h>
#include <unistd.h>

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

class THdf5Writer : public TSpikeWriter {
public:
    THdf5Writer(const std::string& path, const THdf5Attributes& a)
        : Path(path), Part(path + ".part-" + std::to_string(getpid())), Attr(a)
    {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
        H5Pset_obj_track_times(fcpl, false);
        File = H5Fcreate(Part.c_str(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
        H5Pclose(fcpl);
        if (File < 0) {
            Failed = "cannot create " + Part;
            return;
        }
        Times = Extendible("t_ms", H5T_STD_I64LE, 0);
        Neurons = Extendible("neuron", H5T_STD_U32LE, 0);
        if (a.RecordV)
            V = Extendible("v", H5T_IEEE_F64LE, a.Recorded.size());
        if (a.RecordU)
            U = Extendible("u", H5T_IEEE_F64LE, a.Recorded.size());
        if (!a.Recorded.empty())
            WriteFixed("recorded_neurons", a.Recorded);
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
            T.push_back(std::int64_t(step));
            N.push_back(n);
        }
        if (V >= 0)
            TraceV.insert(TraceV.end(), v.begin(), v.end());
        if (U >= 0)
            TraceU.insert(TraceU.end(), u.begin(), u.end());
        return (T.size() < Chunk && TraceV.size() < Chunk && TraceU.size() < Chunk) || Flush();
    }

    bool Finish() override
    {
        if (!Failed.empty() || !Flush())
            return false;
        const herr_t closed = CloseAll();
        if (closed < 0) {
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

private:
    hid_t Extendible(const char* name, hid_t type, std::size_t columns)
    {
        const int rank = columns ? 2 : 1;
        hsize_t dims[2] = {0, columns}, max[2] = {H5S_UNLIMITED, columns};
        hsize_t chunk[2] = {columns ? std::max<hsize_t>(1, Chunk / columns) : Chunk, columns};
        hid_t space = H5Screate_simple(rank, dims, max);
        hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_chunk(dcpl, rank, chunk);
        H5Pset_shuffle(dcpl);
        H5Pset_deflate(dcpl, 4);
        H5Pset_obj_track_times(dcpl, false);
        hid_t d = H5Dcreate2(File, name, type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
        H5Pclose(dcpl);
        H5Sclose(space);
        if (d < 0)
            Failed = "cannot create dataset " + std::string(name);
        return d;
    }

    template <class T>
    bool Append(hid_t d, hid_t memType, const std::vector<T>& data, std::size_t columns)
    {
        if (data.empty())
            return true;
        const int rank = columns ? 2 : 1;
        const hsize_t rows = columns ? data.size() / columns : data.size();
        hid_t space = H5Dget_space(d);
        hsize_t dims[2] = {0, 0};
        H5Sget_simple_extent_dims(space, dims, nullptr);
        H5Sclose(space);
        hsize_t grown[2] = {dims[0] + rows, columns}, start[2] = {dims[0], 0}, count[2] = {rows, columns};
        bool ok = H5Dset_extent(d, grown) >= 0;
        space = H5Dget_space(d);
        hid_t mem = H5Screate_simple(rank, count, nullptr);
        ok = ok && H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0
             && H5Dwrite(d, memType, mem, space, H5P_DEFAULT, data.data()) >= 0;
        H5Sclose(mem);
        H5Sclose(space);
        return ok;
    }

    bool Flush()
    {
        const std::size_t cols = Attr.Recorded.size();
        if (!Append(Times, H5T_NATIVE_INT64, T, 0) || !Append(Neurons, H5T_NATIVE_UINT32, N, 0)
            || (V >= 0 && !Append(V, H5T_NATIVE_DOUBLE, TraceV, cols))
            || (U >= 0 && !Append(U, H5T_NATIVE_DOUBLE, TraceU, cols))) {
            Failed = "cannot write " + Part;
            return false;
        }
        T.clear();
        N.clear();
        TraceV.clear();
        TraceU.clear();
        return true;
    }

    void WriteFixed(const char* name, const std::vector<std::uint32_t>& data)
    {
        hsize_t dims[1] = {data.size()};
        hid_t space = H5Screate_simple(1, dims, nullptr);
        hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_obj_track_times(dcpl, false);
        hid_t d = H5Dcreate2(File, name, H5T_STD_U32LE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
        if (d < 0 || H5Dwrite(d, H5T_NATIVE_UINT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, data.data()) < 0)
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

    herr_t CloseAll()
    {
        herr_t r = 0;
        for (hid_t* d : {&Times, &Neurons, &V, &U})
            if (*d >= 0) {
                r |= H5Dclose(*d);
                *d = -1;
            }
        if (File >= 0) {
            r |= H5Fclose(File);
            File = -1;
        }
        return r;
    }

    std::string Path, Part;
    THdf5Attributes Attr;
    hid_t File = -1, Times = -1, Neurons = -1, V = -1, U = -1;
    std::vector<std::int64_t> T;
    std::vector<std::uint32_t> N;
    std::vector<double> TraceV, TraceU;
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
    return std::make_unique<THdf5Writer>(path, attributes);
}
