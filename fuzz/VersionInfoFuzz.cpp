// libFuzzer target for the version reader: each input is read as a whole
// executable image, both from memory and as a file through the reader's own
// file path, and as a bare version block. The seeds in fuzz/corpus/version
// are the version blocks of app/Zandor.rc.in and of the test fixtures'
// resources, small ELF objects (64 and 32 bit) holding them, and one with
// 900 section headers, empty ones in front of the real ones.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/VersionInfoCore.h"

namespace {

void QueryAll(verinfo::Bytes block)
{
    static const char* const kEntries[] = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                                           "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                                           "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};
    for (const char* entry : kEntries)
        verinfo::StringEntry(block, entry);
    verinfo::VerQueryValue(block, "\\");
    if (auto value = verinfo::VerQueryValue(block, "\\StringFileInfo\\040904E4\\FileVersion"))
        verinfo::TextOf(*value);
}

// The input as a file, read by path as GetFileVersionInfo reads one.
void ReadAsFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("version-fuzz", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::uint32_t blockSize = verinfo::GetFileVersionInfoSize(path);
    if (blockSize == 0)
        return;
    std::vector<std::uint8_t> block(blockSize);
    if (verinfo::GetFileVersionInfo(path, blockSize, block.data()))
        QueryAll(block);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const verinfo::Bytes bytes(data, size);
    if (const auto block = verinfo::ReadVersionBlock(verinfo::TMemorySource(bytes)))
        QueryAll(*block);
    ReadAsFile(data, size);
    QueryAll(bytes);
    return 0;
}
