// MPI's processes: built only where Open MPI is found.
#include "netmpi/Mpi.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Set only when StartMpi itself initialised MPI, so that StopMpi leaves alone an MPI that the
// caller of OverMpi runs.
bool Started = false;

// CPU seconds of the calling thread alone. A difference of two readings means something only if
// both were taken on the same thread.
double ThreadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Kept by TMpi and added to by reference from its exchanges, so the totals go on from one exchange
// to the next.
struct TSpent {
    double Wall = 0, Cpu = 0;
};

// Joins the processes' spikes and recorded values for a batch of steps. Exchange is collective:
// each process must call it equally often and with the same number of steps. Its results stay in
// the Whole buffers, which the next successful call overwrites, so spans from Spikes, V and U must
// be used before that. The object must not outlive the TMpi that made it, whose communicator and
// time totals it uses.
class TMpiExchange : public net::TSpikeExchange {
public:
    TMpiExchange(const std::vector<std::uint32_t>& cut, const std::vector<std::uint32_t>& record, MPI_Comm comm,
                 int me, TSpent& spent)
        : Comm(comm), Size(int(cut.size()) - 1), Me(me), Owned(std::size_t(Size)), Counts(std::size_t(Size)),
          Offsets(std::size_t(Size)), Recorded(record.size()), Spent(spent)
    {
        // This start value has to be the same on all processes, since it sets the block size of
        // the first collective; it is, as long as all pass the same record list.
        Slots = 8 + 4 * record.size(); // grows with the first busy steps
        // Each process records its own of the neurons, in the list's order.
        for (std::size_t k = 0; k < record.size(); ++k)
            for (int r = 0; r < Size; ++r)
                if (record[k] >= cut[std::size_t(r)] && record[k] < cut[std::size_t(r) + 1])
                    Owned[std::size_t(r)].push_back(k);
    }

    bool Exchange(std::uint64_t, std::span<const std::uint32_t> counts, std::span<const std::uint32_t> spikes,
                  std::span<const double> v, std::span<const double> u, bool stop) override
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadCpu();
        // The words each sends: each step's count, the spikes, then v and u
        // of its recorded neurons, step after step.
        Send.assign(counts.begin(), counts.end());
        // The lengths of the parts are not sent: the receiver finds the spikes by adding up the
        // step counts, and the values begin where the spikes end.
        Send.insert(Send.end(), spikes.begin(), spikes.end());
        const std::size_t at = Send.size();
        // A double fills two 32-bit words, so each recorded neuron takes four a step: v in the
        // first two, u in the next two.
        Send.resize(at + 4 * v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            std::memcpy(&Send[at + 4 * k], &v[k], 8);
            std::memcpy(&Send[at + 4 * k + 2], &u[k], 8);
        }
        // One collective a meeting, in the usual case: a block of fixed size
        // holding the count, the stop flag and the first Slots words; only a
        // meeting with more words than that needs a second for the rest. Every
        // process sees every count, so all agree on both and on the next size.
        const std::size_t n = Send.size(), width = 2 + Slots;
        // Filled with zeros first, so a short message leaves no words of the last meeting in the
        // block.
        Block.assign(width, 0);
        Block[0] = std::uint32_t(n);
        Block[1] = stop ? 1 : 0;
        std::copy_n(Send.begin(), std::min(n, Slots), Block.begin() + 2);
        Blocks.resize(width * std::size_t(Size));
        MPI_Allgather(Block.data(), int(width), MPI_UINT32_T, Blocks.data(), int(width), MPI_UINT32_T, Comm);
        bool stopped = false;
        std::size_t most = 0;
        int rest = 0;
        for (int r = 0; r < Size; ++r) {
            const std::uint32_t* b = Blocks.data() + width * std::size_t(r);
            stopped = stopped || b[1] != 0;
            most = std::max<std::size_t>(most, b[0]);
            // What did not fit the block: 30 words with 20 slots leave 10 for the second
            // collective, 15 words leave none.
            Counts[std::size_t(r)] = int(b[0] > Slots ? b[0] - Slots : 0);
            Offsets[std::size_t(r)] = rest;
            rest += Counts[std::size_t(r)];
        }
        // Each process sees the same flags, so all leave here together and none waits alone in the
        // second collective. The Whole buffers keep the results of the last full exchange.
        if (stopped) {
            Count(start, cpu);
            return false;
        }
        // The sum is the same everywhere, so either all processes enter this collective or none
        // does. One with nothing left still takes part, with a count of 0.
        if (rest > 0) {
            Received.resize(std::size_t(rest));
            MPI_Allgatherv(Send.data() + std::min(n, Slots), Counts[std::size_t(Me)], MPI_UINT32_T, Received.data(),
                           Counts.data(), Offsets.data(), MPI_UINT32_T, Comm);
        }
        // Each process's words: its block's, then its rest.
        Joined.clear();
        // Process r's words lie in Joined from Starts[r] up to Starts[r + 1].
        Starts.assign(std::size_t(Size) + 1, 0);
        for (int r = 0; r < Size; ++r) {
            const std::uint32_t* b = Blocks.data() + width * std::size_t(r);
            Joined.insert(Joined.end(), b + 2, b + 2 + std::min<std::size_t>(b[0], Slots));
            const std::uint32_t* more = Received.data() + Offsets[std::size_t(r)];
            Joined.insert(Joined.end(), more, more + Counts[std::size_t(r)]);
            Starts[std::size_t(r) + 1] = Joined.size();
        }
        // Changed only now that the blocks of the old width have been read. It follows from most,
        // which all processes share, so the next blocks again have one size: a longest message of
        // 300 words gives 600 slots. Past the upper bound the rest goes by the second collective.
        if (most > Slots)
            Slots = std::min<std::size_t>(2 * most, 1u << 20);
        // The parts are in neuron order, so each step's spikes joined are sorted.
        const std::size_t steps = counts.size(), recorded = Recorded;
        WholeV.resize(steps * recorded);
        WholeU.resize(steps * recorded);
        Whole.clear();
        WholeStart.assign(1, 0);
        Next.resize(std::size_t(Size)); // where each process's next step's spikes start
        for (int r = 0; r < Size; ++r)
            Next[std::size_t(r)] = Starts[std::size_t(r)] + steps;
        for (std::size_t k = 0; k < steps; ++k) {
            for (int r = 0; r < Size; ++r) {
                const std::uint32_t* from = Joined.data() + Next[std::size_t(r)];
                // The k-th word of a process's message is its spike count for step k; from points
                // at those spikes, as the earlier steps' counts have already been added to Next.
                const std::uint32_t fired = Joined[Starts[std::size_t(r)] + k];
                Whole.insert(Whole.end(), from, from + fired);
                Next[std::size_t(r)] += fired;
            }
            // One entry more than there are steps, so that the last step also has an end.
            WholeStart.push_back(Whole.size());
        }
        for (int r = 0; r < Size; ++r) {
            const std::vector<std::size_t>& owned = Owned[std::size_t(r)];
            // After the loop above Next has passed all of the process's spikes, so it now points
            // at its first recorded value.
            const std::uint32_t* values = Joined.data() + Next[std::size_t(r)];
            for (std::size_t k = 0; k < steps; ++k)
                for (std::size_t j = 0; j < owned.size(); ++j) {
                    // With 3 owned neurons, step 2 and j = 1 this is word 4 * (2 * 3 + 1) = 28.
                    // The copy by bytes is needed because a double may start at a word not aligned
                    // for it.
                    const std::uint32_t* word = values + 4 * (k * owned.size() + j);
                    std::memcpy(&WholeV[k * recorded + owned[j]], word, 8);
                    std::memcpy(&WholeU[k * recorded + owned[j]], word + 2, 8);
                }
        }
        Count(start, cpu);
        return true;
    }
    std::span<const std::uint32_t> Spikes(std::uint32_t k) const override
    {
        return std::span<const std::uint32_t>(Whole).subspan(WholeStart[k], WholeStart[k + 1] - WholeStart[k]);
    }
    std::span<const double> V(std::uint32_t k) const override
    {
        return std::span<const double>(WholeV).subspan(k * Recorded, Recorded);
    }
    std::span<const double> U(std::uint32_t k) const override
    {
        return std::span<const double>(WholeU).subspan(k * Recorded, Recorded);
    }

private:
    // Called on both ways out of Exchange, so stopped meetings are timed too. The time includes
    // waiting for the other processes.
    void Count(std::chrono::steady_clock::time_point start, double cpu)
    {
        Spent.Wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Spent.Cpu += ThreadCpu() - cpu;
    }

    const MPI_Comm Comm;
    // Size has to stay declared before Owned, Counts and Offsets: members are initialised in order
    // of declaration, and those three take their length from it.
    const int Size, Me;
    std::size_t Slots = 0; // words of a block after its head
    // For each process, the places in the record list of the neurons it owns. A place, not a
    // neuron number, is what indexes a row of WholeV and WholeU.
    std::vector<std::vector<std::size_t>> Owned;
    std::vector<int> Counts, Offsets;
    std::vector<std::size_t> Starts, Next;
    std::vector<std::uint32_t> Send, Block, Blocks, Received, Joined, Whole;
    std::vector<std::size_t> WholeStart; // step k's spikes in Whole from WholeStart[k]
    const std::size_t Recorded;
    std::vector<double> WholeV, WholeU; // step after step
    TSpent& Spent;
};

class TMpi : public TCluster {
public:
    // Both the copy and the split are collective, so all processes of comm must construct their
    // TMpi together. The split groups those that can share memory, and only the size of that group
    // is kept.
    explicit TMpi(MPI_Comm comm)
    {
        MPI_Comm_dup(comm, &Comm);
        MPI_Comm_rank(Comm, &Me);
        MPI_Comm_size(Comm, &All);
        MPI_Comm machine;
        MPI_Comm_split_type(Comm, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &machine);
        MPI_Comm_size(machine, &Here);
        MPI_Comm_free(&machine);
    }
    // Freeing a communicator needs a running MPI, so the cluster must be gone before StopMpi.
    ~TMpi() override { MPI_Comm_free(&Comm); }
    TMpi(const TMpi&) = delete;
    TMpi& operator=(const TMpi&) = delete;
    int Rank() const override { return Me; }
    int Size() const override { return All; }
    int OnThisMachine() const override { return Here; }

    TFailure FirstFailure(const std::string& what, int status) override
    {
        // All is above every rank, so it stands for no failure in the minimum. If 2 and 3 of four
        // processes fail, the values 4, 4, 2, 3 give 2.
        const int mine = what.empty() ? All : Me;
        int first = All;
        MPI_Allreduce(&mine, &first, 1, MPI_INT, MPI_MIN, Comm);
        if (first == All)
            return {};
        TFailure f;
        f.Process = first;
        // The broadcast replaces these with the failed process's numbers; the length has to arrive
        // first so that the others can make room for the text.
        int head[2] = {status, int(what.size())};
        MPI_Bcast(head, 2, MPI_INT, first, Comm);
        f.Status = head[0];
        f.What = what;
        f.What.resize(std::size_t(head[1]));
        MPI_Bcast(f.What.data(), head[1], MPI_CHAR, first, Comm);
        return f;
    }

    std::uint64_t Sum(std::uint64_t mine) override
    {
        std::uint64_t all = 0;
        MPI_Allreduce(&mine, &all, 1, MPI_UINT64_T, MPI_SUM, Comm);
        return all;
    }

    double Max(double mine) override
    {
        double all = 0;
        MPI_Allreduce(&mine, &all, 1, MPI_DOUBLE, MPI_MAX, Comm);
        return all;
    }

    int Broadcast(int value) override
    {
        MPI_Bcast(&value, 1, MPI_INT, 0, Comm);
        return value;
    }

    std::uint64_t Broadcast(std::uint64_t value) override
    {
        MPI_Bcast(&value, 1, MPI_UINT64_T, 0, Comm);
        return value;
    }

    std::vector<double> Gather(std::span<const double> mine) override { return GatherTo0(mine, MPI_DOUBLE); }
    std::vector<std::uint32_t> Gather(std::span<const std::uint32_t> mine) override
    {
        return GatherTo0(mine, MPI_UINT32_T);
    }

    std::unique_ptr<net::TSpikeExchange> Exchange(const std::vector<std::uint32_t>& cut,
                                                  const std::vector<std::uint32_t>& record) override
    {
        return std::make_unique<TMpiExchange>(cut, record, Comm, Me, Spent);
    }
    double ExchangeSeconds() const override { return Spent.Wall; }
    double ExchangeCpuSeconds() const override { return Spent.Cpu; }

private:
    // Sent in pieces: MPI counts in int, and a part's values may be more.
    template <class T>
    std::vector<T> GatherTo0(std::span<const T> mine, MPI_Datatype type)
    {
        // In values, not bytes. Sender and receiver cut by the same rule, so their messages match
        // in number and size.
        constexpr std::uint64_t Piece = 1u << 26;
        constexpr int Tag = 7;
        std::uint64_t n = mine.size();
        std::vector<std::uint64_t> counts(std::size_t(Me == 0 ? All : 0));
        // Only process 0 receives the counts, so the others pass an empty vector.
        MPI_Gather(&n, 1, MPI_UINT64_T, counts.data(), 1, MPI_UINT64_T, 0, Comm);
        if (Me != 0) {
            // An empty part sends nothing, and process 0 then expects nothing from it.
            for (std::uint64_t at = 0; at < n; at += Piece)
                MPI_Send(mine.data() + at, int(std::min(Piece, n - at)), type, 0, Tag, Comm);
            return {};
        }
        std::uint64_t total = 0;
        for (std::uint64_t c : counts)
            total += c;
        std::vector<T> all(total);
        std::copy(mine.begin(), mine.end(), all.begin());
        // Process 0's own values are already in front; the rest follow in rank order. Naming the
        // source in each receive keeps that order whichever process sends first, and MPI keeps one
        // sender's pieces in sequence.
        T* to = all.data() + n;
        for (int r = 1; r < All; ++r)
            for (std::uint64_t at = 0; at < counts[std::size_t(r)]; at += Piece) {
                const int piece = int(std::min(Piece, counts[std::size_t(r)] - at));
                MPI_Recv(to, piece, type, r, Tag, Comm, MPI_STATUS_IGNORE);
                to += piece;
            }
        return all;
    }

    MPI_Comm Comm = MPI_COMM_NULL;
    int Me = 0, All = 1, Here = 1;
    TSpent Spent;
};

} // namespace

// Null means the run goes on without MPI, either because no launcher's variable is set or because
// MPI did not start.
std::unique_ptr<TCluster> StartMpi(int& argc, char**& argv)
{
    // Only under a launcher: a plain run stays a plain process, with no
    // daemon started for it.
    const char* launched[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"};
    bool under = false;
    for (const char* name : launched)
        under = under || std::getenv(name) != nullptr;
    if (!under)
        return nullptr;
    // The engine's threads take turns at the exchange, never two at once.
    int provided = 0;
    if (MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided) != MPI_SUCCESS)
        return nullptr;
    Started = true;
    return OverMpi(MPI_COMM_WORLD);
}

std::unique_ptr<TCluster> OverMpi(MPI_Comm comm) { return std::make_unique<TMpi>(comm); }

// A second call does nothing, as the flag is cleared after the first.
void StopMpi()
{
    if (Started)
        MPI_Finalize();
    Started = false;
}
