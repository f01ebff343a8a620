#include "sweep/plot/PictureFile.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

const char* Program = "zandor-sweep";

// The system's reason for a failed write: Qt's own text where it kept one,
// else errno's.
QString WriteReason(const QFileDevice& out)
{
    const QString qt = out.errorString();
    if (out.error() != QFileDevice::NoError && !qt.isEmpty() && qt != QLatin1String("Unknown error"))
        return qt;
    return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
}

std::string CannotWrite(const std::string& option, const std::string& file, const QString& why)
{
    return std::string(Program) + ": " + option + ": cannot write '" + file + "': " + why.toStdString();
}

// The extension in either case, as the tools accept it: r.SVG is an SVG.
bool EndsWith(const std::string& s, const char* end)
{
    return QString::fromLocal8Bit(s.c_str()).endsWith(QLatin1String(end), Qt::CaseInsensitive);
}

// The picture is encoded in memory and written in one go: the SVG and PDF
// writers drop a failed write of their own stream, and libpng prints its own
// line for one. QSaveFile writes beside the target and renames on commit;
// dropped uncommitted, it removes what it wrote, so a full disk keeps the old
// file.
std::string Save(const std::string& option, const std::string& file, const std::function<bool(QIODevice&)>& encode)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!encode(buffer))
            return CannotWrite(option, file, QStringLiteral("the picture could not be encoded"));
    }
    QSaveFile out(QString::fromLocal8Bit(file.c_str()));
    if (!out.open(QIODevice::WriteOnly))
        return CannotWrite(option, file, out.errorString());
    errno = 0;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const QString why = WriteReason(out);
        out.cancelWriting();
        return CannotWrite(option, file, why);
    }
    errno = 0;
    if (!out.commit())
        return CannotWrite(option, file, WriteReason(out));
    return {};
}

} // namespace

std::unique_ptr<QApplication> EnsurePictureApplication(const char* program)
{
    static int argc = 1;
    static char name[] = "zandor-sweep";
    static char* argv[] = {name, nullptr};
    Program = program;
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Notes such as the missing XDG_RUNTIME_DIR are not the user's business
    // here; stderr keeps one line per failure.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s: %s\n", Program, qPrintable(text));
    });
    return std::make_unique<QApplication>(argc, argv);
}

std::string WritePng(const std::string& option, const std::string& file, const QImage& image)
{
    return Save(option, file, [&](QIODevice& out) { return image.save(&out, "PNG"); });
}

std::string WritePicture(const std::string& option, const std::string& file, QSize size,
                         const std::function<void(QPainter&)>& paint)
{
    if (EndsWith(file, ".svg"))
        return Save(option, file, [&](QIODevice& out) {
            QSvgGenerator svg;
            svg.setOutputDevice(&out);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setResolution(96);
            svg.setTitle(QString::fromLocal8Bit(file.c_str()).section('/', -1));
            QPainter painter(&svg);
            paint(painter);
            return painter.end();
        });
    if (EndsWith(file, ".pdf"))
        return Save(option, file, [&](QIODevice& out) {
            QPdfWriter pdf(&out);
            pdf.setCreator(QString::fromLatin1(Program));
            pdf.setResolution(96);
            // One page the picture's size: 96 pixels to the inch.
            pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&pdf);
            paint(painter);
            return painter.end();
        });
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
    return WritePng(option, file, image);
}
