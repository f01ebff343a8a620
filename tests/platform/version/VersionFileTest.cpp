// The reader on real executables: the fixtures built with their own
// resources, damaged copies of them, and the look-up of bare names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/VersionInfo.h"
#include "platform/VersionInfoCore.h"
#include "tests/common/Rows.h"

namespace {

using Buf = std::vector<std::uint8_t>;

Buf ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return Buf(a.begin(), a.end());
}

QString VersionOf(const TPJVersionInfo& v)
{
    return QStringList{v.Comments(),     v.CompanyName(),    v.FileDescription(), v.FileVersion(),
                       v.InternalName(), v.LegalCopyright(), v.LegalTrademarks(), v.OriginalFileName(),
                       v.PrivateBuild(), v.ProductName(),    v.ProductVersion(),  v.SpecialBuild()}
        .join(QLatin1Char('|'));
}

TEST(VersionFile, ReadsEachFixture)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {FIXTURE_BUILD, "|||1.0.0.0|||||||1.0.0.0|"},
        {FIXTURE_NONE, "|||||||||||"},
        {FIXTURE_ALL,
         "Every entry|Zandor Works|Fixture with all entries|2.3.4.5|allentries|"
         "(c) 2026 the Zandor developers|none|AllEntries.exe|private|Zandor|2.3|special"},
        {FIXTURE_COMMENTS, "Only a comment|||||||||||"},
    };
    for (const auto& c : cases) {
        TPJVersionInfo v(QString::fromUtf8(c.path));
        EXPECT_EQ(VersionOf(v), QString::fromUtf8(c.expected)) << c.path;
    }
}

// Relocatable objects of either class, as kept among the fuzzer's seeds.
TEST(VersionFile, ReadsBothElfClasses)
{
    for (const char* name : {"elf64-build.o", "elf32-build.o"})
        CheckRow(name, [&] {
            const Buf object = ReadAll(QStringLiteral(SEED_DIR "/") + name);
            const auto block = verinfo::ReadVersionBlock(verinfo::TMemorySource(object));
            ASSERT_TRUE(block);
            EXPECT_EQ(verinfo::StringEntry(*block, "ProductVersion"), u"1.0.0.0");
        });
}

TEST(VersionFile, EmptyNameIsTheRunningProgram)
{
    TPJVersionInfo v(QStringLiteral(FIXTURE_BUILD));
    EXPECT_EQ(v.FileVersion(), "1.0.0.0");
    v.SetFileName(QStringLiteral(FIXTURE_ALL));
    EXPECT_EQ(v.FileVersion(), "2.3.4.5");
    v.SetFileName(QString());
    EXPECT_EQ(v.ResolvedPath(), FIXTURE_BUILD);
    EXPECT_EQ(v.FileVersion(), "1.0.0.0");

    TPJVersionInfo self;
    EXPECT_EQ(self.ResolvedPath(), "/proc/self/exe");
    EXPECT_EQ(self.FileVersion(), "");
}

// Restores the working directory however the test ends.
class TChdir {
public:
    explicit TChdir(const QString& dir) : FOld(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~TChdir() { QDir::setCurrent(FOld); }

private:
    QString FOld;
};

TEST(VersionFile, BareNameIsLookedUpOnlyBesideTheProgram)
{
    QTemporaryDir planted;
    ASSERT_TRUE(QFile::copy(FIXTURE_ALL, planted.filePath("planted")));
    const TChdir chdir(planted.path());

    TPJVersionInfo v(QStringLiteral(FIXTURE_BUILD));
    v.SetFileName(QFileInfo(FIXTURE_COMMENTS).fileName()); // beside the program
    EXPECT_EQ(v.Comments(), "Only a comment");
    v.SetFileName(QFileInfo(FIXTURE_BUILD).fileName());
    EXPECT_EQ(v.FileVersion(), "1.0.0.0");
    v.SetFileName("planted"); // only in the current directory
    EXPECT_EQ(v.ResolvedPath(), QFileInfo(FIXTURE_BUILD).dir().filePath("planted").toStdString());
    EXPECT_EQ(v.FileVersion(), "");
    v.SetFileName("./planted"); // a name with a directory is taken as given
    EXPECT_EQ(v.FileVersion(), "2.3.4.5");
}

TEST(VersionFile, ReadsNothingFromFilesThatAreNotExecutables)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("text"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an executable at all\n");
    text.close();
    ASSERT_EQ(mkfifo(dir.filePath("fifo").toLocal8Bit().constData(), 0600), 0);

    TPJVersionInfo v(QStringLiteral(FIXTURE_BUILD));
    for (const QString& name : {dir.filePath("text"), dir.filePath("fifo"), dir.path(), dir.filePath("missing")}) {
        v.SetFileName(name); // a FIFO would block if it were opened
        EXPECT_FALSE(v.HaveInfo()) << name.toStdString();
        EXPECT_EQ(v.FileVersion(), "");
    }
}

// ELF64 header fields.
constexpr std::size_t kShoff = 0x28, kShentsize = 0x3A, kShnum = 0x3C, kShstrndx = 0x3E;

std::uint64_t Get(const Buf& b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

void Put(Buf& b, std::size_t at, int bytes, std::uint64_t v)
{
    for (int i = 0; i < bytes; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> 8 * i);
}

// Applies f to the offset of every section header.
void EachSection(Buf& b, const std::function<void(std::size_t)>& f)
{
    for (std::uint64_t i = 0; i < Get(b, kShnum, 2); ++i)
        f(std::size_t(Get(b, kShoff, 8) + i * Get(b, kShentsize, 2)));
}

void EachSectionButNames(Buf& b, const std::function<void(std::size_t)>& f)
{
    const std::size_t names = std::size_t(Get(b, kShoff, 8) + Get(b, kShstrndx, 2) * Get(b, kShentsize, 2));
    EachSection(b, [&](std::size_t s) {
        if (s != names)
            f(s);
    });
}

// The image with its section header table moved to the end and lengthened
// to count entries by empty (SHT_NULL) ones put in front, so that a search
// goes through all of them.
Buf WithSectionCount(Buf b, std::size_t count)
{
    const std::size_t entry = Get(b, kShentsize, 2), table = Get(b, kShoff, 8), have = Get(b, kShnum, 2);
    const std::size_t at = (b.size() + 7) & ~std::size_t(7);
    const Buf original(b.begin() + long(table), b.begin() + long(table + have * entry));
    b.resize(at + (count - have) * entry);
    b.insert(b.end(), original.begin(), original.end());
    Put(b, kShoff, 8, at);
    Put(b, kShnum, 2, count);
    Put(b, kShstrndx, 2, Get(b, kShstrndx, 2) + count - have);
    return b;
}

struct TElfDamage {
    const char* name;
    std::function<void(Buf&)> damage;
};

class VersionElfDamage : public ::testing::TestWithParam<TElfDamage> {};

TEST_P(VersionElfDamage, ReadsAsNoResource)
{
    Buf b = ReadAll(FIXTURE_BUILD);
    ASSERT_GT(b.size(), 0x40u);
    GetParam().damage(b);
    const auto block = verinfo::ReadVersionBlock(verinfo::TMemorySource(b));
    const bool intact = std::strcmp(GetParam().name, "Intact") == 0;
    ASSERT_EQ(block.has_value(), intact);
    if (intact) {
        EXPECT_EQ(verinfo::StringEntry(*block, "FileVersion"), u"1.0.0.0");
    }
}

const TElfDamage kElfDamage[] = {
    {"Intact", [](Buf&) {}},
    {"NotElf", [](Buf& b) { b[1] = 'X'; }},
    {"BigEndian", [](Buf& b) { b[5] = 2; }},
    {"UnknownClass", [](Buf& b) { b[4] = 7; }},
    {"HeaderOnly", [](Buf& b) { b.resize(0x40); }},
    {"TruncatedBeforeSectionHeaders", [](Buf& b) { b.resize(Get(b, kShoff, 8)); }},
    {"SectionTablePastEnd", [](Buf& b) { Put(b, kShoff, 8, b.size() - 16); }},
    {"SectionTableOffsetOverflows", [](Buf& b) { Put(b, kShoff, 8, ~std::uint64_t(0) - 8); }},
    {"SectionCountPastEnd", [](Buf& b) { Put(b, kShnum, 2, 0xFFFF); }},
    {"SectionEntryTooSmall", [](Buf& b) { Put(b, kShentsize, 2, 16); }},
    {"NameTableIndexPastCount", [](Buf& b) { Put(b, kShstrndx, 2, Get(b, kShnum, 2)); }},
    {"NameOffsetPastNameTable", [](Buf& b) { EachSection(b, [&](std::size_t s) { Put(b, s, 4, 0xFFFFFFF0); }); }},
    {"SectionOffsetsPastEnd", [](Buf& b) { EachSection(b, [&](std::size_t s) { Put(b, s + 0x18, 8, b.size()); }); }},
    {"SectionSizesHuge", [](Buf& b) { EachSection(b, [&](std::size_t s) { Put(b, s + 0x20, 8, 1ull << 62); }); }},
    // Types other than plain data (SHT_PROGBITS): no bytes in the file
    // (SHT_NOBITS), or a note; the name table keeps its own type.
    {"SectionHoldsNoBytes", [](Buf& b) { EachSectionButNames(b, [&](std::size_t s) { Put(b, s + 4, 4, 8); }); }},
    {"SectionIsANote", [](Buf& b) { EachSectionButNames(b, [&](std::size_t s) { Put(b, s + 4, 4, 7); }); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, VersionElfDamage, ::testing::ValuesIn(kElfDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the reads a search makes.
class TCountingSource final : public verinfo::TByteSource {
public:
    explicit TCountingSource(const Buf& b) : FInner(b) {}
    std::uint64_t Size() const override { return FInner.Size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t len) const override
    {
        ++reads;
        return FInner.Read(offset, out, len);
    }
    mutable int reads = 0;

private:
    verinfo::TMemorySource FInner;
};

// A crafted file with 65,535 section headers took two reads per header.
TEST(VersionFile, ReadsCostTheSameWhateverTheSectionCount)
{
    const Buf build = ReadAll(FIXTURE_BUILD);
    for (std::size_t count : {std::size_t(Get(build, kShnum, 2)), std::size_t(1000), std::size_t(0xFFFF)})
        CheckRow(std::to_string(count) + " sections", [&] {
            const Buf crafted = WithSectionCount(build, count);
            const TCountingSource image(crafted);
            const auto block = verinfo::ReadVersionBlock(image);
            ASSERT_TRUE(block);
            EXPECT_EQ(verinfo::StringEntry(*block, "FileVersion"), u"1.0.0.0");
            EXPECT_LE(image.reads, 5);
        });
}

// The name swings between the fixture and a FIFO while the reader reads it:
// whatever it opens, it must neither block nor read the FIFO.
TEST(VersionFile, ANameSwappedForAFifoNeverBlocks)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("program").toStdString(), fifo = dir.filePath("fifo").toStdString(),
                      file = dir.filePath("file").toStdString();
    std::atomic<bool> done{false};
    ASSERT_TRUE(QFile::copy(FIXTURE_BUILD, QString::fromStdString(file)));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Renames are atomic: the name is always one or the other.
    std::thread swapper([&] {
        for (bool toFifo = true; !done; toFifo = !toFifo) {
            ::link((toFifo ? fifo : file).c_str(), (path + ".new").c_str());
            std::rename((path + ".new").c_str(), path.c_str());
        }
        ::link(file.c_str(), (path + ".new").c_str());
        std::rename((path + ".new").c_str(), path.c_str());
    });
    auto reader = std::async(std::launch::async, [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
            verinfo::GetFileVersionInfoSize(path);
    });
    const bool finished = reader.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    done = true;
    swapper.join();
    // Let a blocked open return so that the test can end.
    while (reader.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_TRUE(finished) << "the reader blocked on a FIFO";
}

// The version entry's data in a .res file, found independently of the build's
// own extraction: entries are DataSize, HeaderSize, type, name, ... data.
Buf VersionEntryOfRes(const Buf& res)
{
    for (std::size_t at = 0; at + 16 <= res.size();) {
        const std::size_t dataSize = Get(res, at, 4), headerSize = Get(res, at + 4, 4);
        if (Get(res, at + 8, 4) == 0x0010FFFF && Get(res, at + 12, 4) == 0x0001FFFF)
            return Buf(res.begin() + long(at + headerSize), res.begin() + long(at + headerSize + dataSize));
        at = (at + headerSize + dataSize + 3) & ~std::size_t(3);
    }
    return {};
}

// The resource generated from project(VERSION 1.0.0) is, byte for byte, the
// one this build always had; the committed seed holds those bytes. A new
// version changes both on purpose.
TEST(VersionFile, GeneratedResourceKeepsThisBuildsBytes)
{
    const Buf generated = VersionEntryOfRes(ReadAll(FIXTURE_BUILD_RES));
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(generated, ReadAll(QStringLiteral(SEED_DIR "/block-build.bin")));
}

TEST(VersionFile, StrippedExecutableHoldsTheCompilersBytes)
{
    QTemporaryDir dir;
    const QString stripped = dir.filePath("stripped"), extracted = dir.filePath("extracted.bin");
    ASSERT_EQ(QProcess::execute(STRIP, {"-o", stripped, FIXTURE_BUILD}), 0);
    ASSERT_EQ(QProcess::execute(OBJCOPY, {"-O", "binary", "--only-section=" SECTION_NAME, stripped, extracted}), 0);

    const Buf expected = VersionEntryOfRes(ReadAll(FIXTURE_BUILD_RES));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadAll(extracted), expected);

    const std::string path = stripped.toStdString();
    const std::uint32_t size = verinfo::GetFileVersionInfoSize(path);
    ASSERT_EQ(size, expected.size());
    Buf read(size);
    ASSERT_TRUE(verinfo::GetFileVersionInfo(path, size, read.data()));
    EXPECT_EQ(read, expected);
    EXPECT_FALSE(verinfo::GetFileVersionInfo(path, size - 1, read.data()));
}

} // namespace
