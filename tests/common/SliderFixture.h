#pragma once
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "controls/MkRangeSlider.h"
#include "tests/common/TestPalette.h"
#include "ui/form/uZandorForm.h"

// Every event of a slider as text, in order: "before", "minpos 50",
// "maxpos 70", "min 1", "max 1000", "change".
struct EventLog {
    std::vector<std::string> events;

    void Attach(TmkRangeSlider& s)
    {
        s.OnBeforeChange = [this](TObject*) { events.push_back("before"); };
        s.OnMinChange = [this](TObject*, int v) { events.push_back("min " + std::to_string(v)); };
        s.OnMaxChange = [this](TObject*, int v) { events.push_back("max " + std::to_string(v)); };
        s.OnMinPosChange = [this](TObject*, int v) { events.push_back("minpos " + std::to_string(v)); };
        s.OnMaxPosChange = [this](TObject*, int v) { events.push_back("maxpos " + std::to_string(v)); };
        s.OnChange = [this](TObject*) { events.push_back("change"); };
    }
    using List = std::vector<std::string>;
};

// The main window's slider on its panel, described by the window's form
// (Min 1, Max 1000, positions 50 and 950, Frequency 10, ticks top-left), with
// the test palette.
struct PanelSlider {
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>();
    TmkRangeSlider* slider = nullptr;

    explicit PanelSlider(bool show = true)
    {
        panel->setPalette(TestPalette());
        panel->resize(ZandorForm::Panel.size());
        slider = new TmkRangeSlider(panel.get());
        DescribeRangeSlider(*slider);
        if (show)
            panel->show();
        slider->Refresh();
    }
    QImage Pixels() const { return slider->Surface().copy(); }
};
