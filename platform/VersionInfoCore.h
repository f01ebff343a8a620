#pragma once
// The version-resource reader's core, free of Qt so that it builds alone for
// the fuzzer. It mirrors the system's version API: a size, the data, and a
// query by path such as "\StringFileInfo\040904E4\FileVersion", so that a
// Windows build can put GetFileVersionInfoSizeW, GetFileVersionInfoW and
// VerQueryValueW in its place.
//
// Here the VS_VERSION_INFO bytes live in an ELF section of the executable
// (see cmake/VersionResource.cmake). Every byte of the file is untrusted:
// offsets and lengths are bounded by their container, nothing is read past a
// buffer, and nothing larger than the section header table (4 MiB at most)
// is allocated. A file is opened once and read through that descriptor. A
// damaged file reads as one without a resource.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verinfo {

// The section the build puts the version block in.
inline constexpr std::string_view kSectionName = "zandor_version";

// A node's length is a 16-bit field, so no version block is larger.
inline constexpr std::size_t kMaxBlockSize = 0xFFFF;

// The largest section header table read: 65,535 entries of the ELF64 size.
inline constexpr std::size_t kMaxSectionTableSize = 0xFFFF * 64;

// The part of the section-name table searched for the section's name.
inline constexpr std::size_t kMaxSectionNamesSize = 1 << 20;

using Bytes = std::span<const std::uint8_t>;

// Random access to the bytes of a file or of a buffer.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies len bytes from offset into out; false if any of them lies
    // outside the source or cannot be read.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t len) const = 0;
};

class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(Bytes bytes) : FBytes(bytes) {}
    std::uint64_t Size() const override { return FBytes.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t len) const override;

private:
    Bytes FBytes;
};

// The bytes of the named section of a little-endian ELF image (32 or 64 bit),
// or nothing if the image is not such an ELF, is damaged, has no such section,
// the section is not plain data held in the file (SHT_PROGBITS) or it is
// larger than kMaxBlockSize.
std::optional<std::vector<std::uint8_t>> ReadElfSection(const TByteSource& image, std::string_view name);

// The version block held by an ELF image: its section, cut to the root
// node's length, provided the root node is "VS_VERSION_INFO".
std::optional<std::vector<std::uint8_t>> ReadVersionBlock(const TByteSource& image);

// GetFileVersionInfoSize: the size of the file's version block, 0 if it has
// none. The file is opened once, without blocking, and read only if that
// descriptor is a regular file.
std::uint32_t GetFileVersionInfoSize(const std::string& path);

// GetFileVersionInfo: copies the file's version block into data, which holds
// size bytes. False if there is none or it does not fit.
bool GetFileVersionInfo(const std::string& path, std::uint32_t size, void* data);

// A value found by VerQueryValue: the bytes of the node's value, bounded by
// the node, and whether the node says it is text.
struct TVerValue {
    Bytes bytes;
    bool text = false;
};

// VerQueryValue: the value at subBlock, a path of keys separated by
// backslashes ("\" is the root's value, the fixed file info). Keys compare
// case-insensitively in ASCII, as the system does. Nothing if a node on the
// way is missing or damaged.
std::optional<TVerValue> VerQueryValue(Bytes block, std::string_view subBlock);

// The text of a value: UTF-16 code units up to the first NUL.
std::u16string TextOf(const TVerValue& value);

// The first (language, code page) pair of "\VarFileInfo\Translation" as the
// string table's name, "040904E4" for (0x0409, 1252).
std::optional<std::string> FirstTranslation(Bytes block);

// The entry of that name in the first translation's string table; empty if
// there is no translation, no such table or no such entry.
std::u16string StringEntry(Bytes block, std::string_view entry);

} // namespace verinfo
