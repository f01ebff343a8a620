#pragma once
#include <QColor>

#include "base/Colors.h"
#include "platform/ControlBase.h"

enum TGradientStyle { gsHorizontal1 };

struct TGradSettings {
    TColor ColorFrom = clWhite;
    TColor ColorTo = clBlack;
    TGradientStyle Style = gsHorizontal1;
    // Kept as set, but does not stop the painting: the control's own
    // visibility does.
    bool Visible = true;
};

// The colour of row y of a gradient height rows high: from at the top row,
// to at the bottom row, each channel linear in between.
QColor GradientRowColor(const QColor& from, const QColor& to, int y, int height);

// A graphic control that fills its rectangle with horizontal bands, from
// ColorFrom at the top edge to ColorTo at the bottom edge. It takes no input.
class TAbGradient : public TControlBase {
    Q_OBJECT
public:
    explicit TAbGradient(QWidget* parent = nullptr);

    const TGradSettings& GradSettings() const { return FGradSettings; }
    void SetGradSettings(const TGradSettings& settings);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGradSettings FGradSettings;
};
