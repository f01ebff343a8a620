#pragma once
// What zandor-net-plot's picture tests share: a folder of their own for the
// files, reading one back, and what a pixel looks like.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<missing>";
}

inline bool Dark(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) < 3 * 60; }
inline bool White(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) > 3 * 245; }

class PictureTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string File(const char* name) { return Dir.filePath(QString::fromLatin1(name)).toStdString(); }
};
