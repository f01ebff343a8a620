// The version block parser against well-formed and damaged blocks, built
// node by node so that each case damages exactly one field.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/VersionInfoCore.h"

namespace {

using Buf = std::vector<std::uint8_t>;

// Low byte first: 0x0409 is stored as 09 04.
void Put16(Buf& b, std::size_t value) { b.push_back(std::uint8_t(value)), b.push_back(std::uint8_t(value >> 8)); }
// Rounds the size up to a multiple of 4 with zero bytes: 45 becomes 48, and 48 stays.
void Pad4(Buf& b) { b.resize((b.size() + 3) & ~std::size_t(3)); }

// A node as the resource compiler lays it out.
Buf Node(std::u16string_view key, const Buf& value, std::size_t valueLength, int type, const std::vector<Buf>& children)
{
    // Room for three 16-bit words: node length, value length and type. They are filled in last,
    // since the length is known only when the children are in place.
    Buf b(6);
    for (char16_t c : key)
        Put16(b, c);
    Put16(b, 0);
    Pad4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const Buf& child : children) {
        // Padding goes in front of a child and not behind it, so a node's length never counts the
        // gap before its next sibling. Starting each child on a multiple of 4 also keeps the
        // padding inside it valid after nesting.
        Pad4(b);
        b.insert(b.end(), child.begin(), child.end());
    }
    b[0] = std::uint8_t(b.size()), b[1] = std::uint8_t(b.size() >> 8);
    b[2] = std::uint8_t(valueLength), b[3] = std::uint8_t(valueLength >> 8);
    b[4] = std::uint8_t(type);
    return b;
}

Buf String(std::u16string_view key, std::u16string_view text)
{
    Buf value;
    for (char16_t c : text)
        Put16(value, c);
    Put16(value, 0);
    return Node(key, value, text.size() + 1, 1, {});
}

Buf Block(std::u16string_view key, const std::vector<Buf>& children) { return Node(key, {}, 0, 1, children); }

// A binary value, type 0, whose length is counted in bytes, unlike that of a string.
Buf Translation(const Buf& pairs) { return Node(u"Translation", pairs, pairs.size(), 0, {}); }

const Buf kUsEnglish1252 = {0x09, 0x04, 0xE4, 0x04};

// The table's key has to spell the translation's two words in hexadecimal for entries to be found;
// cases pass a different translation to break that link.
Buf Version(const std::vector<Buf>& strings, const Buf& translation = Translation(kUsEnglish1252),
            std::u16string_view table = u"040904E4")
{
    const Buf fixed(52, 0);
    return Node(u"VS_VERSION_INFO", fixed, fixed.size(), 0,
                {Block(u"StringFileInfo", {Block(table, strings)}), Block(u"VarFileInfo", {translation})});
}

Buf ThisBuild() { return Version({String(u"FileVersion", u"1.0.0.0"), String(u"ProductVersion", u"1.0.0.0")}); }

// Offset of the first node with that key, found by its UTF-16 text.
std::size_t OffsetOf(const Buf& b, std::u16string_view key)
{
    Buf needle;
    for (char16_t c : key)
        Put16(needle, c);
    // With the NUL in the needle, a key that merely starts with the same text does not match.
    Put16(needle, 0);
    const auto it = std::search(b.begin(), b.end(), needle.begin(), needle.end());
    EXPECT_NE(it, b.end());
    // The key follows the six header bytes, so stepping back 6 gives the node's start, where its
    // length word is.
    return std::size_t(it - b.begin()) - 6;
}

// Overwrites in place, so the block's size and all other offsets stay as they were.
void Set16(Buf& b, std::size_t at, std::size_t value)
{
    b[at] = std::uint8_t(value);
    b[at + 1] = std::uint8_t(value >> 8);
}

// Parses from a heap block of exactly the block's size, so that the
// sanitizer sees any read past it.
std::u16string Entry(const Buf& b, const char* name)
{
    auto exact = std::make_unique<std::uint8_t[]>(b.size());
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!b.empty())
        std::memcpy(exact.get(), b.data(), b.size());
    return verinfo::StringEntry(verinfo::Bytes(exact.get(), b.size()), name);
}

TEST(VersionBlock, ReadsEntriesOfTheFirstTranslation)
{
    // The second translation has no table of its own; entries must still come from the one the
    // first translation names.
    const Buf b = Version({String(u"FileVersion", u"1.0.0.0"), String(u"ProductVersion", u"1.0.0.0")},
                          Translation({0x09, 0x04, 0xE4, 0x04, 0x07, 0x04, 0xB0, 0x04}));
    EXPECT_EQ(Entry(b, "FileVersion"), u"1.0.0.0");
    EXPECT_EQ(Entry(b, "ProductVersion"), u"1.0.0.0");
    EXPECT_EQ(Entry(b, "Comments"), u"");
    EXPECT_EQ(verinfo::FirstTranslation(b), "040904E4");
}

TEST(VersionBlock, KeysCompareWithoutCase)
{
    // Two differences in case at once: the table key has a small e where the translation yields a
    // capital one, and the entry is asked for as FileName but stored as Filename.
    const Buf b = Version({String(u"OriginalFilename", u"Zandor.exe")}, Translation(kUsEnglish1252), u"040904e4");
    EXPECT_EQ(Entry(b, "OriginalFileName"), u"Zandor.exe");
}

TEST(VersionBlock, QueriesTheRootAndVarValues)
{
    const Buf b = ThisBuild();
    const auto fixed = verinfo::VerQueryValue(b, "\\");
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->bytes.size(), 52u);
    const auto var = verinfo::VerQueryValue(b, "\\VarFileInfo\\Translation");
    ASSERT_TRUE(var);
    EXPECT_EQ(Buf(var->bytes.begin(), var->bytes.end()), kUsEnglish1252);
    // A missing key gives no result at all, which differs from a value of zero length.
    EXPECT_FALSE(verinfo::VerQueryValue(b, "\\StringFileInfo\\040904E4\\Missing"));
}

// One row of the damage table. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; make builds the block when the test runs.
struct TDamage {
    const char* name;
    std::function<Buf()> make;
    std::u16string fileVersion;
};

class VersionBlockDamage : public ::testing::TestWithParam<TDamage> {};

TEST_P(VersionBlockDamage, IsBoundedByItsContainer)
{
    EXPECT_EQ(Entry(GetParam().make(), "FileVersion"), GetParam().fileVersion);
}

Buf WithLength(std::u16string_view key, std::size_t length)
{
    Buf b = ThisBuild();
    // An empty key stands for the root, which starts at offset 0.
    Set16(b, key.empty() ? 0 : OffsetOf(b, key), length);
    return b;
}

// FileVersion's node with its value's NUL replaced, and a value length that
// claims more than the node holds: the text must end with the node.
Buf ValuePastNodeWithoutNul()
{
    Buf b = ThisBuild();
    const std::size_t at = OffsetOf(b, u"FileVersion");
    Set16(b, at + 2, 200);
    // The node is 48 bytes: 6 of header, 24 of key, 2 of padding and 16 of value. Its last two
    // bytes are therefore the NUL.
    const std::size_t length = b[at] | b[at + 1] << 8;
    Set16(b, at + length - 2, u'9');
    return b;
}

// A root whose key runs to the end of the block without a NUL.
Buf KeyWithoutNul()
{
    Buf b(6);
    for (int i = 0; i < 20; ++i)
        Put16(b, u'K');
    // The length is true, 46 bytes, so that the missing NUL is the only damage.
    Set16(b, 0, b.size());
    return b;
}

// Where a length breaks the structure, the entry reads as empty; where only the value length is
// too large, the text is still returned, ending at its NUL or at the node's end.
const TDamage kDamage[] = {
    {"Intact", ThisBuild, u"1.0.0.0"},
    {"EmptyBlock", [] { return Buf(); }, u""},
    {"RootLengthZero", [] { return WithLength(u"", 0); }, u""},
    {"RootLengthBelowSix", [] { return WithLength(u"", 5); }, u""},
    {"RootLengthPastBuffer", [] { return WithLength(u"", ThisBuild().size() + 4); }, u""},
    {"TruncatedBuffer",
     [] {
         Buf b = ThisBuild();
         // The root's length still states the full size, now twice what is there.
         b.resize(b.size() / 2);
         return b;
     },
     u""},
    {"StringLengthZero", [] { return WithLength(u"FileVersion", 0); }, u""},
    {"StringLengthPastParent", [] { return WithLength(u"FileVersion", 0x400); }, u""},
    {"TableLengthPastParent", [] { return WithLength(u"040904E4", 0x400); }, u""},
    {"KeyWithoutNul", KeyWithoutNul, u""},
    // A value length in bytes rather than characters, as real producers write.
    {"ValueLengthTooLong",
     [] {
         Buf b = ThisBuild();
         // 16 characters would be 32 bytes, twice what the node holds.
         Set16(b, OffsetOf(b, u"FileVersion") + 2, 16);
         return b;
     },
     u"1.0.0.0"},
    {"ValuePastNodeWithoutNul", ValuePastNodeWithoutNul, u"1.0.0.09"},
    {"NoTranslation", [] { return Version({String(u"FileVersion", u"1.0.0.0")}, Translation({})); }, u""},
    {"ShortTranslation",
     [] {
         // Two bytes are only half of a language and code page pair, so no table key can be
         // formed.
         return Version({String(u"FileVersion", u"1.0.0.0")}, Translation({0x09, 0x04}));
     },
     u""},
    {"TranslationOfMissingTable",
     [] {
         // This translation asks for table 040704E4 while the block holds 040904E4; the reader
         // must not fall back to the table that happens to exist.
         return Version({String(u"FileVersion", u"1.0.0.0")}, Translation({0x07, 0x04, 0xE4, 0x04}));
     },
     u""},
};

INSTANTIATE_TEST_SUITE_P(Cases, VersionBlockDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
