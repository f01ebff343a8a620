#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "sim/Cells.h"
#include "sim/Neuron.h"

using zandor::CellTypes;
using zandor::FindCellType;
using zandor::TCellModel;
using zandor::TCellParams;
using zandor::TCellType;
using zandor::TNeuronModel;

namespace {

const TCellType& Cell(const char* name)
{
    const TCellType* t = FindCellType(name);
    EXPECT_NE(t, nullptr) << name;
    return *t;
}

TEST(Cells, RsStepsBitForBitLikeTheWindowsModel)
{
    TNeuronModel window;
    window.Init();
    const TCellType& rs = Cell("RS");
    const TCellModel cell(rs, rs.Params, 1);
    // Trajectories through rest, spiking, strong drive and hyperpolarisation.
    for (const float I : {1e-6f, 1.0f, 10.0f, 51.5f, 70.0f, 300.0f, -200.0f}) {
        float v = window.v, u = window.u;
        for (int step = 0; step < 3006; ++step) {
            float wv, wu, cv, cu;
            window.StepNeuron(v, u, I, wv, wu);
            cell.Step(v, u, I, cv, cu);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(cv), std::bit_cast<std::uint32_t>(wv)) << I << " at " << step;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(cu), std::bit_cast<std::uint32_t>(wu)) << I << " at " << step;
            v = wv;
            u = wu;
        }
    }
}

TEST(Cells, TableHoldsTheBooksCellsAndFindsByNameInEitherCase)
{
    EXPECT_EQ(CellTypes().size(), 7u);
    for (const char* name : {"RS", "IB", "CH", "LTS", "FS", "TC", "RTN"})
        EXPECT_STREQ(Cell(name).Name, name);
    EXPECT_EQ(FindCellType("rs"), &Cell("RS"));
    EXPECT_EQ(FindCellType("rTn"), &Cell("RTN"));
    for (const char* bad : {"", "R", "RSX", "RS "})
        EXPECT_EQ(FindCellType(bad), nullptr) << bad;
    EXPECT_EQ(Cell("RS").Params.k, 0.7f);
}

// The departures from the plain rules, each where it shows in one step.
TEST(Cells, SpecialRulesOfResetAndRecovery)
{
    float v, u;
    // LTS: u is capped at 670 by the reset; v lands at c + 0.04 u.
    const TCellType& lts = Cell("LTS");
    EXPECT_TRUE(TCellModel(lts, lts.Params, 1).Step(39, 660, 0, v, u));
    EXPECT_EQ(u, 670.0f);
    EXPECT_NEAR(v, -53 + 0.04 * 680, 0.5);
    // LTS: the peak moves down with u: 35 mV is a spike once u is 60.
    EXPECT_FALSE(TCellModel(lts, lts.Params, 0.01f).Step(35, 0, 0, v, u));
    EXPECT_TRUE(TCellModel(lts, lts.Params, 0.01f).Step(35, 60, 0, v, u));

    // FS: the reset sets v only; below -55 u decays towards 0.
    const TCellType& fs = Cell("FS");
    EXPECT_TRUE(TCellModel(fs, fs.Params, 0.01f).Step(25, 40, 0, v, u));
    EXPECT_EQ(v, -45.0f);
    EXPECT_GT(u, 39.0f);
    TCellModel(fs, fs.Params, 1).Step(-70, 10, 0, v, u);
    EXPECT_LT(u, 10.0f);

    // TC: b is 15 at or below -65 (u falls), 0 above (u decays); the peak
    // and the reset move with u.
    const TCellType& tc = Cell("TC");
    const TCellModel tcModel(tc, tc.Params, 1);
    tcModel.Step(-80, 0, 0, v, u);
    EXPECT_LT(u, 0.0f);
    tcModel.Step(-55, -10, 0, v, u);
    EXPECT_GT(u, -10.0f);
    EXPECT_LT(u, 0.0f);
    EXPECT_TRUE(TCellModel(tc, tc.Params, 0.01f).Step(26, -100, 0, v, u));
    EXPECT_NEAR(v, -60 + 10, 0.1);

    // A constant b replaces the switched one.
    TCellParams p = tc.Params;
    p.b = 0;
    TCellModel fixed(tc, p, 1);
    fixed.FixB();
    fixed.Step(-80, 0, 0, v, u);
    EXPECT_EQ(u, 0.0f);
}

// Each rule that switches with v, stepped from a v that lands on or just
// beside its boundary: k = 0 and no current leave v where it was, and u = 0
// shows the recovery target alone.
TEST(Cells, RulesSwitchOnTheirBoundaries)
{
    const struct {
        const char* cell;
        float v;
        float vr; // moved off -65 where it would hide RTN's b
        float expectU;
    } cases[] = {
        {"FS", -55.0f, -55, 0},                                 // U = 0 up to -55
        {"FS", -55.5f, -55, 0},                                 // ... and below it: no cubic there
        {"FS", -54.0f, -55, float(0.2 * 0.025)},                // above: 0.025 (v + 55)^3 at v + 55 = 1
        {"TC", -65.0f, -60, float(0.01 * 15 * -5.0)},           // b = 15 at -65 itself
        {"TC", -64.5f, -60, 0},                                 // b = 0 above
        {"RTN", -65.0f, -60, float(double(0.015f) * 10 * -5)},  // b = 10 at -65 itself
        {"RTN", -64.5f, -60, float(double(0.015f) * 2 * -4.5)}, // b = 2 above
    };
    for (const auto& c : cases) {
        const TCellType& t = Cell(c.cell);
        TCellParams p = t.Params;
        p.k = 0;
        p.vr = c.vr;
        float v, u;
        TCellModel(t, p, 1).Step(c.v, 0, 0, v, u);
        EXPECT_EQ(v, c.v) << c.cell;
        EXPECT_FLOAT_EQ(u, c.expectU) << c.cell << " at " << c.v;
    }
}

TEST(Cells, NotANumberIsNeitherResetNorHidden)
{
    for (const TCellType& t : CellTypes()) {
        float v, u;
        TCellModel(t, t.Params, 1).Step(NAN, 0, 0, v, u);
        EXPECT_TRUE(std::isnan(v)) << t.Name;
    }
}

} // namespace
