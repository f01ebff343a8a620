#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "sim/Neuron.h"

using zandor::CellTypes;
using zandor::TCellParams;
using zandor::TNeuronModel;

namespace {

TNeuronModel Initialised()
{
    TNeuronModel m;
    m.Init();
    return m;
}

struct StepCase {
    const char* name;
    float v, u, I;
    float expectV;
    bool reset;
};

// Expected potentials are computed independently of the model's expression:
// from v = vr the quadratic term vanishes, so new v = -60 + I/100.
const StepCase kStepCases[] = {
    {"fixed point", -60, 0, 0, -60.0f, false},
    {"one pA", -60, 0, 1, float(-60.0 + 1.0 / 100.0), false},
    {"ten pA", -60, 0, 10, float(-60.0 + 10.0 / 100.0), false},
    {"just under vpeak", -60, 0, 9499.99f, float(-60.0 + double(9499.99f) / 100.0), false},
    {"exactly vpeak resets", -60, 0, 9500, -50.0f, true},
};

class StepFromRest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepFromRest, PotentialAndRecoveryFromStoredSingle)
{
    const StepCase& c = GetParam();
    const TNeuronModel m = Initialised();
    float v = 123, u = 456;
    m.StepNeuron(c.v, c.u, c.I, v, u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.expectV));
    // Recovery: -0.06 times the rise of the stored, unreset potential.
    const float unreset = c.reset ? 35.0f : v;
    const double rise = double(unreset) + 60.0;
    const float expectU = float(0.0 + double(0.03f) * (-2.0 * rise));
    const float expectStored = c.reset ? float(double(expectU) + 100.0) : expectU;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(u), std::bit_cast<std::uint32_t>(expectStored)) << u;
}

INSTANTIATE_TEST_SUITE_P(Neuron, StepFromRest, ::testing::ValuesIn(kStepCases), [](const auto& info) {
    std::string n = info.param.name;
    for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(Neuron, ResetUsesTheUnresetPotentialForRecovery)
{
    const TNeuronModel m = Initialised();
    float v, u;
    m.StepNeuron(30, 0, 0, v, u);
    EXPECT_EQ(v, -50.0f);
    // Unreset potential 74.1 (as a single): u = 100 - 0.06 * (74.1 + 60), about 92.
    const float unreset = float(30.0 + double(0.7f) * 90.0 * 70.0 / 100.0);
    EXPECT_FLOAT_EQ(unreset, 74.1f);
    EXPECT_EQ(u, float(float(double(0.03f) * (-2.0 * (double(unreset) + 60.0))) + 100.0));
    EXPECT_NEAR(u, 91.95, 0.01); // the reset potential would have given 99.4
}

TEST(Neuron, NaNPotentialIsNotReset)
{
    const TNeuronModel m = Initialised();
    float v, u;
    m.StepNeuron(std::numeric_limits<float>::quiet_NaN(), 0, 0, v, u);
    EXPECT_TRUE(std::isnan(v));
}

// The window's cell is the table's RS row; k and a are the singles nearest
// to 0.7 and 0.03, and the run starts at rest.
TEST(Neuron, StartsAtRestAsTheTablesRsCell)
{
    const TNeuronModel m = Initialised();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(m.k), 0x3F333333u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(m.a), 0x3CF5C28Fu);
    const TCellParams& rs = CellTypes()[0].Params;
    const auto fields = [](const TCellParams& p) {
        return std::tuple(p.C, p.k, p.vr, p.vt, p.vpeak, p.a, p.b, p.c, p.d);
    };
    EXPECT_EQ(fields({m.C, m.k, m.vr, m.vt, m.vpeak, m.a, m.b, m._c, m.d}), fields(rs));
    EXPECT_EQ(std::tuple(m.LastV, m.LastU, m.DataCnt, m.T, m.tau), std::tuple(rs.vr, 0.0f, 0.0, 1000.0f, 1.0f));
}

} // namespace
