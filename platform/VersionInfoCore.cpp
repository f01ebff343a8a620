#include "platform/VersionInfoCore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace verinfo {
namespace {

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return std::uint32_t(Le16(p)) | std::uint32_t(Le16(p + 2)) << 16; }
std::uint64_t Le64(const std::uint8_t* p) { return std::uint64_t(Le32(p)) | std::uint64_t(Le32(p + 4)) << 32; }

// True if [offset, offset + len) lies within size, without overflow.
bool Within(std::uint64_t offset, std::uint64_t len, std::uint64_t size)
{
    return offset <= size && len <= size - offset;
}

// A file opened once and read through that descriptor: what was checked is
// what is read, even if the name is pointed elsewhere meanwhile.
class TFileSource final : public TByteSource {
public:
    explicit TFileSource(const std::string& path)
    {
        // O_NONBLOCK: opening a FIFO must not wait for a writer.
        FFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        if (FFd < 0 || ::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
            return;
        FSize = std::uint64_t(st.st_size);
    }
    ~TFileSource() override
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::uint64_t Size() const override { return FSize; }
    bool Read(std::uint64_t offset, void* out, std::size_t len) const override
    {
        if (!Within(offset, len, FSize))
            return false;
        auto* to = static_cast<char*>(out);
        while (len > 0) {
            const ssize_t got = ::pread(FFd, to, len, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // an error, or the file shrank
            to += got, offset += std::uint64_t(got), len -= std::size_t(got);
        }
        return true;
    }

private:
    int FFd = -1;
    std::uint64_t FSize = 0;
};

// The fields of the ELF header and section headers that the search needs,
// read for either class.
struct TElfLayout {
    bool wide;           // ELFCLASS64
    std::uint64_t shoff; // section header table
    std::uint16_t shentsize;
    std::uint16_t shnum;
    std::uint16_t shstrndx;
};

struct TSection {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
};

constexpr std::uint32_t kShtProgbits = 1;

std::optional<TElfLayout> ReadElfLayout(const TByteSource& image)
{
    std::array<std::uint8_t, 64> h{};
    if (!image.Read(0, h.data(), 52))
        return std::nullopt;
    if (std::memcmp(h.data(),
                    "\x7f"
                    "ELF",
                    4)
            != 0
        || h[5] != 1) // little-endian only
        return std::nullopt;
    if (h[4] == 1)
        return TElfLayout{false, Le32(&h[0x20]), Le16(&h[0x2E]), Le16(&h[0x30]), Le16(&h[0x32])};
    if (h[4] == 2 && image.Read(0, h.data(), 64))
        return TElfLayout{true, Le64(&h[0x28]), Le16(&h[0x3A]), Le16(&h[0x3C]), Le16(&h[0x3E])};
    return std::nullopt;
}

// The section header table, read at once: the cost of a search is then
// bounded by the file's size, not by its section count.
struct TSectionTable {
    bool wide;
    std::size_t entrySize;
    std::vector<std::uint8_t> bytes;

    std::size_t Count() const { return bytes.size() / entrySize; }
    TSection operator[](std::size_t index) const
    {
        const std::uint8_t* s = bytes.data() + index * entrySize;
        if (wide)
            return TSection{Le32(&s[0]), Le32(&s[4]), Le64(&s[0x18]), Le64(&s[0x20])};
        return TSection{Le32(&s[0]), Le32(&s[4]), Le32(&s[0x10]), Le32(&s[0x14])};
    }
};

std::optional<TSectionTable> ReadSectionTable(const TByteSource& image, const TElfLayout& elf)
{
    const std::size_t bytes = std::size_t(elf.shnum) * elf.shentsize;
    if (elf.shentsize < (elf.wide ? 64 : 40) || bytes > kMaxSectionTableSize || !Within(elf.shoff, bytes, image.Size()))
        return std::nullopt;
    TSectionTable table{elf.wide, elf.shentsize, std::vector<std::uint8_t>(bytes)};
    if (!image.Read(elf.shoff, table.bytes.data(), bytes))
        return std::nullopt;
    return table;
}

// The section-name table's bytes, up to kMaxSectionNamesSize; names that
// start further on are not looked at.
std::optional<std::vector<std::uint8_t>> ReadSectionNames(const TByteSource& image, const TSection& strtab)
{
    if (!Within(strtab.offset, strtab.size, image.Size()))
        return std::nullopt;
    std::vector<std::uint8_t> names(std::size_t(std::min<std::uint64_t>(strtab.size, kMaxSectionNamesSize)));
    if (!image.Read(strtab.offset, names.data(), names.size()))
        return std::nullopt;
    return names;
}

// Compares the NUL-terminated name at offset with name, reading no further
// than the name table.
bool NameIs(const std::vector<std::uint8_t>& names, std::uint32_t offset, std::string_view name)
{
    if (offset >= names.size() || names.size() - offset < name.size() + 1)
        return false;
    const auto* at = reinterpret_cast<const char*>(names.data()) + offset;
    return std::string_view(at, name.size()) == name && at[name.size()] == '\0';
}

// One node of a version block: wLength, wValueLength, wType, a
// NUL-terminated UTF-16 key, the value at the next 4-byte boundary, then the
// children at the next one. Everything is cut to the node's own length.
struct TNode {
    Bytes bytes; // the whole node, wLength bytes
    std::u16string key;
    TVerValue value;
    Bytes children;
};

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

std::optional<TNode> ParseNode(Bytes avail)
{
    if (avail.size() < 6)
        return std::nullopt;
    const std::size_t length = Le16(avail.data());
    if (length < 6 || length > avail.size())
        return std::nullopt;
    TNode node;
    node.bytes = avail.first(length);
    const std::size_t valueLength = Le16(avail.data() + 2);
    node.value.text = Le16(avail.data() + 4) == 1;
    std::size_t at = 6;
    for (;; at += 2) {
        if (at + 2 > length)
            return std::nullopt; // key without a NUL
        const std::uint16_t unit = Le16(node.bytes.data() + at);
        if (unit == 0)
            break;
        node.key.push_back(char16_t(unit));
    }
    const std::size_t valueAt = std::min(Align4(at + 2), length);
    const std::size_t valueBytes = std::min(node.value.text ? valueLength * 2 : valueLength, length - valueAt);
    node.value.bytes = node.bytes.subspan(valueAt, valueBytes);
    node.children = node.bytes.subspan(std::min(Align4(valueAt + valueBytes), length));
    return node;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool KeyIs(const std::u16string& key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (AsciiLower(key[i]) != AsciiLower(char16_t(static_cast<unsigned char>(name[i]))))
            return false;
    return true;
}

// The child of that key. A damaged child ends the search: what follows it
// cannot be located.
std::optional<TNode> FindChild(const TNode& parent, std::string_view key)
{
    Bytes rest = parent.children;
    while (auto child = ParseNode(rest)) {
        if (KeyIs(child->key, key))
            return child;
        const std::size_t next = Align4(child->bytes.size());
        if (next >= rest.size())
            break;
        rest = rest.subspan(next);
    }
    return std::nullopt;
}

} // namespace

bool TMemorySource::Read(std::uint64_t offset, void* out, std::size_t len) const
{
    if (!Within(offset, len, FBytes.size()))
        return false;
    if (len > 0)
        std::memcpy(out, FBytes.data() + offset, len);
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadElfSection(const TByteSource& image, std::string_view name)
{
    const auto elf = ReadElfLayout(image);
    if (!elf || elf->shstrndx >= elf->shnum)
        return std::nullopt;
    const auto table = ReadSectionTable(image, *elf);
    if (!table)
        return std::nullopt;
    const auto names = ReadSectionNames(image, (*table)[elf->shstrndx]);
    if (!names)
        return std::nullopt;
    for (std::size_t i = 0; i < table->Count(); ++i) {
        const TSection section = (*table)[i];
        if (!NameIs(*names, section.name, name))
            continue;
        // Only a plain data section holds its bytes in the file.
        if (section.type != kShtProgbits || section.size > kMaxBlockSize)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(std::size_t(section.size));
        if (!image.Read(section.offset, bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadVersionBlock(const TByteSource& image)
{
    auto bytes = ReadElfSection(image, kSectionName);
    if (!bytes)
        return std::nullopt;
    const auto root = ParseNode(*bytes);
    if (!root || !KeyIs(root->key, "VS_VERSION_INFO"))
        return std::nullopt;
    bytes->resize(root->bytes.size());
    return bytes;
}

std::uint32_t GetFileVersionInfoSize(const std::string& path)
{
    const auto block = ReadVersionBlock(TFileSource(path));
    return block ? std::uint32_t(block->size()) : 0;
}

bool GetFileVersionInfo(const std::string& path, std::uint32_t size, void* data)
{
    const auto block = ReadVersionBlock(TFileSource(path));
    if (!block || block->size() > size)
        return false;
    std::memcpy(data, block->data(), block->size());
    return true;
}

std::optional<TVerValue> VerQueryValue(Bytes block, std::string_view subBlock)
{
    auto node = ParseNode(block);
    while (node && !subBlock.empty()) {
        const auto sep = subBlock.find('\\');
        const auto key = subBlock.substr(0, sep);
        subBlock = sep == std::string_view::npos ? std::string_view() : subBlock.substr(sep + 1);
        if (!key.empty())
            node = FindChild(*node, key);
    }
    if (!node)
        return std::nullopt;
    return node->value;
}

std::u16string TextOf(const TVerValue& value)
{
    std::u16string text;
    for (std::size_t at = 0; at + 2 <= value.bytes.size(); at += 2) {
        const std::uint16_t unit = Le16(value.bytes.data() + at);
        if (unit == 0)
            break;
        text.push_back(char16_t(unit));
    }
    return text;
}

std::optional<std::string> FirstTranslation(Bytes block)
{
    const auto var = VerQueryValue(block, "\\VarFileInfo\\Translation");
    if (!var || var->bytes.size() < 4)
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint32_t pair = std::uint32_t(Le16(var->bytes.data())) << 16 | Le16(var->bytes.data() + 2);
    std::string name(8, '0');
    for (int i = 0; i < 8; ++i)
        name[std::size_t(i)] = kHex[(pair >> (28 - 4 * i)) & 0xF];
    return name;
}

std::u16string StringEntry(Bytes block, std::string_view entry)
{
    const auto table = FirstTranslation(block);
    if (!table)
        return {};
    const auto value = VerQueryValue(block, "\\StringFileInfo\\" + *table + "\\" + std::string(entry));
    return value ? TextOf(*value) : std::u16string();
}

} // namespace verinfo
