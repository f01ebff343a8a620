#pragma once
// Pictures into files by extension (.png, .svg, .pdf), each written to a
// temporary file beside the target and renamed over it once complete, so no
// half-written picture is ever left.
#include <QSize>
#include <functional>
#include <string>

#include <memory>

class QApplication;
class QPainter;
class QImage;

// The offscreen application the charts need, never a display: a new one to
// keep while drawing, or null when there is one already. program starts the
// lines this file's functions return or print.
std::unique_ptr<QApplication> EnsurePictureApplication(const char* program = "zandor-sweep");

// Paints a size-pixel picture with paint into file; an empty string, or the
// one-line reason ("PROGRAM: OPTION: cannot write 'FILE': reason").
std::string WritePicture(const std::string& option, const std::string& file, QSize size,
                         const std::function<void(QPainter&)>& paint);
// A finished image, as PNG.
std::string WritePng(const std::string& option, const std::string& file, const QImage& image);
