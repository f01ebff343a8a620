#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The version-information reader: the string entries of an executable's
// version resource, from the string table of its first translation.
//
// Assigning FileName reads that file at once. An empty name stands for the
// running program's full path, which by default is the running image itself,
// /proc/self/exe: it still reads the program that runs when its file has
// been deleted, replaced or moved, and under any folder name. Paths are kept
// as bytes, as the system gives them; they need not be valid UTF-8. A name without a directory is looked up only
// in the running program's own directory, never in the current directory or
// on PATH, so a file planted there is not read as ours. Every string property
// is empty when the file has no (readable) resource, no translation or no
// such entry; reading one never throws.
// The running program's image, by the kernel's own link to it.
inline constexpr const char* kRunningImage = "/proc/self/exe";

class TPJVersionInfo {
public:
    // exePath is the running program's full path; empty means this process's
    // own image. Reads it at once.
    explicit TPJVersionInfo(std::string exePath = {});
    explicit TPJVersionInfo(const QString& exeName);
    TPJVersionInfo(const TPJVersionInfo&) = delete;
    TPJVersionInfo& operator=(const TPJVersionInfo&) = delete;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    // The path that FileName resolved to.
    const std::string& ResolvedPath() const { return FPath; }
    bool HaveInfo() const { return !FBlock.empty(); }

    QString Comments() const { return Entry("Comments"); }
    QString CompanyName() const { return Entry("CompanyName"); }
    QString FileDescription() const { return Entry("FileDescription"); }
    QString FileVersion() const { return Entry("FileVersion"); }
    QString InternalName() const { return Entry("InternalName"); }
    QString LegalCopyright() const { return Entry("LegalCopyright"); }
    QString LegalTrademarks() const { return Entry("LegalTrademarks"); }
    QString OriginalFileName() const { return Entry("OriginalFilename"); }
    QString PrivateBuild() const { return Entry("PrivateBuild"); }
    QString ProductName() const { return Entry("ProductName"); }
    QString ProductVersion() const { return Entry("ProductVersion"); }
    QString SpecialBuild() const { return Entry("SpecialBuild"); }

private:
    std::string Resolve(const QString& name) const;
    QString Entry(std::string_view name) const noexcept;

    std::string FExePath;
    QString FFileName;
    std::string FPath;
    std::vector<std::uint8_t> FBlock;
};
