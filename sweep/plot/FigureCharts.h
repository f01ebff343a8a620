#pragma once
// The figures of sweep/Figures.h drawn with Qt Charts: the atlas of the 20
// patterns, one pattern's panel, a phase portrait, F-I curves. Every plot
// area has a fixed place, so a picture's pixels can be checked against the
// numbers it shows.
#include <QColor>
#include <QRectF>
#include <QSize>
#include <array>

#include "sweep/Figures.h"

class QGraphicsScene;

namespace FigureLayout {
constexpr QSize PanelSize(440, 330);
constexpr int AtlasColumns = 4, AtlasRows = 5;
constexpr QSize AtlasSize(AtlasColumns * 440, AtlasRows * 330);
// Inside a panel: the potential above, the stimulus under it.
constexpr QRectF PanelVArea(62, 34, 360, 170);
constexpr QRectF PanelIArea(62, 244, 360, 40);
// Panel i of the atlas, row by row in the paper's order.
inline QRectF AtlasPanel(int i)
{
    return QRectF((i % AtlasColumns) * PanelSize.width(), (i / AtlasColumns) * PanelSize.height(), PanelSize.width(),
                  PanelSize.height());
}

constexpr QSize PhaseSize(900, 720);
constexpr QRectF PhaseArea(90, 50, 780, 540);
constexpr QSize FiSize(900, 660);
constexpr QRectF FiArea(90, 50, 780, 470);
constexpr QSize HeatSize(900, 720);
constexpr QRectF HeatArea(100, 50, 640, 560);
constexpr QRectF HeatBar(790, 50, 24, 560);
// The grey swatch of "never stimulated", under the map's axis title.
constexpr QRectF HeatKey(100, 688, 14, 14);
} // namespace FigureLayout

namespace FigureColors {
constexpr QColor Potential(0, 0, 200);
constexpr QColor Stimulus(200, 0, 0);
constexpr QColor Trajectory(0, 0, 200);
constexpr QColor VNullcline(230, 120, 0);
constexpr QColor UNullcline(0, 150, 0);
constexpr QColor Equilibrium(0, 0, 0);
// One colour per F-I curve, in turn.
constexpr std::array<QColor, 8> Curves{QColor(0, 0, 200),     QColor(200, 0, 0),   QColor(0, 150, 0),
                                       QColor(230, 120, 0),   QColor(140, 0, 170), QColor(0, 150, 160),
                                       QColor(100, 100, 100), QColor(190, 0, 120)};
} // namespace FigureColors

// Lays the figure out on scene; returns the picture's size in pixels.
QSize BuildFigure(const zandor::TFigure& figure, QGraphicsScene& scene);

// A TFigureDrawer: the figure into its file, by the file's extension.
std::string DrawFigure(const zandor::TFigure& figure);
