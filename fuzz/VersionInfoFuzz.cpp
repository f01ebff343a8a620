// libFuzzer target for the version reader: each input is read both as a
// whole executable image and as a bare version block. The seeds in
// fuzz/corpus/version are the version blocks of app/Zandor.rc.in and of the test
// fixtures' resources, and small ELF objects (64 and 32 bit) holding them.
#include <cstddef>
#include <cstdint>

#include "platform/VersionInfoCore.h"

namespace {

void QueryAll(verinfo::Bytes block)
{
    static const char* const kEntries[] = {"Comments", "CompanyName", "FileDescription", "FileVersion",
                                           "InternalName", "LegalCopyright", "LegalTrademarks",
                                           "OriginalFilename", "PrivateBuild", "ProductName", "ProductVersion",
                                           "SpecialBuild"};
    for (const char* entry : kEntries)
        verinfo::StringEntry(block, entry);
    verinfo::VerQueryValue(block, "\\");
    if (auto value = verinfo::VerQueryValue(block, "\\StringFileInfo\\040904E4\\FileVersion"))
        verinfo::TextOf(*value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const verinfo::Bytes bytes(data, size);
    if (const auto block = verinfo::ReadVersionBlock(verinfo::TMemorySource(bytes)))
        QueryAll(*block);
    QueryAll(bytes);
    return 0;
}
