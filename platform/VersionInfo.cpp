/*
 * Resolves a file name to a path, loads that file's version block into FBlock and answers each
 * string lookup from that memory. Both constructors end in SetFileName, so an object has attempted
 * a load before anyone can query it.
 */
#include "platform/VersionInfo.h"

#include <QFile>

#include "platform/VersionInfoCore.h"

TPJVersionInfo::TPJVersionInfo(std::string exePath) : FExePath(exePath.empty() ? kRunningImage : std::move(exePath))
{
    SetFileName(QString());
}

TPJVersionInfo::TPJVersionInfo(const QString& exeName) : TPJVersionInfo(QFile::encodeName(exeName).toStdString()) {}

void TPJVersionInfo::SetFileName(const QString& name)
{
    FFileName = name;
    FPath = Resolve(name);
    // Emptied before the early return below, so a file without a block cannot answer with the
    // previous file's entries.
    FBlock.clear();
    const std::string& path = FPath;
    const std::uint32_t size = verinfo::GetFileVersionInfoSize(path);
    if (size == 0)
        return;
    FBlock.resize(size);
    // This call opens the file again; a block that has outgrown size meanwhile fails here and
    // leaves HaveInfo false.
    if (!verinfo::GetFileVersionInfo(path, size, FBlock.data()))
        FBlock.clear();
}

std::string TPJVersionInfo::Resolve(const QString& name) const
{
    if (name.isEmpty())
        return FExePath;
    const std::string bytes = QFile::encodeName(name).toStdString();
    if (bytes.find('/') != std::string::npos)
        return bytes;
    const std::size_t slash = FExePath.rfind('/');
    return (slash == std::string::npos ? std::string(".") : FExePath.substr(0, slash)) + "/" + bytes;
}

QString TPJVersionInfo::Entry(std::string_view name) const noexcept
{
    try {
        const std::u16string text = verinfo::StringEntry(FBlock, name);
        return QString::fromUtf16(text.data(), qsizetype(text.size()));
    } catch (...) {
        // Only allocation can fail here; a property never throws.
        return QString();
    }
}
