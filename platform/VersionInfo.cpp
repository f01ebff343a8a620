#include "platform/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/VersionInfoCore.h"

TPJVersionInfo::TPJVersionInfo(const QString& exeName)
    : FExeName(exeName.isEmpty() ? QCoreApplication::applicationFilePath() : exeName)
{
    SetFileName(QString());
}

void TPJVersionInfo::SetFileName(const QString& name)
{
    FFileName = name;
    FPath = Resolve(name);
    FBlock.clear();
    const std::string path = QFile::encodeName(FPath).toStdString();
    const std::uint32_t size = verinfo::GetFileVersionInfoSize(path);
    if (size == 0)
        return;
    FBlock.resize(size);
    if (!verinfo::GetFileVersionInfo(path, size, FBlock.data()))
        FBlock.clear();
}

QString TPJVersionInfo::Resolve(const QString& name) const
{
    if (name.isEmpty())
        return FExeName;
    if (!name.contains(QLatin1Char('/')))
        return QFileInfo(FExeName).dir().filePath(name);
    return name;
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
