// The block decoded into curves: data types, variables and their kinds,
// difference quotients and the time axis.
#include <gtest/gtest.h>

#include <cmath>

#include "comtera/graph/array_parameters_form.h"
#include "comtera/graph/graph_decoding.h"
#include "graph_support.h"

namespace comtera {
namespace {

using testing::FloatPcBlock;
using testing::GraphRig;
using K = VariableKind;

// Follows raw block bytes on their way to curves. DecodeValues turns bytes into numbers by data
// type, LayVariable scales one variable and forms its two difference quotients, and Decode on the
// rig runs the whole path from the settings and the loaded block. Curve 0 is time, and variable n,
// counted from 0, owns curves 1 + 3n to 3 + 3n. Kinds, data type and block must all be set before
// Decode, in whatever order. The form tests cover the parameters a user can edit just before
// decoding.
TEST(DecodeValues, ByDataType) {
  double out[8];
  const std::uint8_t int16[] = {0xFF, 0xFF, 0x02, 0x00, 0x7F};
  EXPECT_EQ(DecodeValues(int16, 0, out), 2u);  // the odd byte is left over
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1], 2);
  // Low byte first, this is 0x80000001, one above the smallest 32-bit integer.
  const std::uint8_t int32[] = {0x01, 0x00, 0x00, 0x80};
  EXPECT_EQ(DecodeValues(int32, 1, out), 1u);
  EXPECT_EQ(out[0], -2147483647.0);
  // The DSP format keeps its exponent in the top byte: 0x00400000 is 1.5 and 0xFF800000 is -1.0.
  // Read as PC floats, the same bytes would give other numbers.
  const std::uint8_t dsp32[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x80, 0xFF};
  EXPECT_EQ(DecodeValues(dsp32, 2, out), 2u);
  EXPECT_EQ(out[0], 1.5);
  EXPECT_EQ(out[1], -1.0);
  const std::uint8_t pc[] = {0x00, 0x00, 0xC0, 0x3F};
  EXPECT_EQ(DecodeValues(pc, 3, out), 1u);
  EXPECT_EQ(out[0], 1.5);
  // Types outside 0 to 3 give no values, which Decode then treats as nothing to decode.
  EXPECT_EQ(DecodeValues(pc, 4, out), 0u);
  EXPECT_EQ(DecodeValues(pc, -1, out), 0u);
}

TEST(DerivedFactors, FromPeriodAndMultiplicity) {
  const DerivedFactors f = ComputeDerivedFactors(1.0, 150, 1);
  // Velocity is space x 1000 / (period x multiplicity), here 1000 / 150. Acceleration divides by
  // the square: 1000000 / 22500 = 44.44.
  EXPECT_NEAR(f.velocity, 6.6666666666, 1e-9);
  EXPECT_NEAR(f.acceleration, 44.4444444444, 1e-9);
  const DerivedFactors zero = ComputeDerivedFactors(2.0, 0, 0);  // both taken as 1
  EXPECT_EQ(zero.velocity, 2000.0);
  EXPECT_EQ(zero.acceleration, 2000000.0);
  EXPECT_EQ(VariableTitle(2, 2), "V2 - Velocity (mm/sec)");
  EXPECT_EQ(VariableTitle(5, 3), "V5 - Acceleration (m/sec2)");
  EXPECT_EQ(VariableTitle(1, 0), "");
}

TEST(DecodeGraphBlock, VariablesGoToTheirCurvesAndNoneClearsStates) {
  GraphRig rig;
  // A kind of None takes no place in the block, so each sample is two values: 10 and 20, then 11
  // and 22, then 13 and 26.
  rig.Kinds({K::kSpace, K::kNone, K::kVelocity});
  rig.settings.curves[4].state = 2;  // displayed before: cleared with its variable
  rig.settings.curves[7].state = 2;  // stays displayed
  rig.Load(FloatPcBlock({10, 20, 11, 22, 13, 26}));
  ASSERT_TRUE(rig.data.Decode());
  const CurveTable& t = rig.data.Curves();
  ASSERT_EQ(t.count, 3u);
  EXPECT_EQ(rig.block.decoded, 1);
  EXPECT_DOUBLE_EQ(t.Curve(1)[0], 10.0);  // Space: factor = space discrete 1.0
  EXPECT_DOUBLE_EQ(t.Curve(1)[2], 13.0);
  // The third variable keeps curve 7 although the second is absent; 22 is its value in sample 1.
  EXPECT_NEAR(t.Curve(7)[1], 22 * 6.666666666666667, 1e-9);
  for (const int c : {4, 5, 6}) EXPECT_EQ(rig.settings.curves[static_cast<std::size_t>(c)].state, 0) << c;
  // Curves of a variable that is present, but were not displayed, go to 1. A 2 set earlier
  // survives, as curve 7 shows.
  for (const int c : {1, 2, 3, 8, 9}) EXPECT_EQ(rig.settings.curves[static_cast<std::size_t>(c)].state, 1) << c;
  EXPECT_EQ(rig.settings.curves[7].state, 2);
  EXPECT_EQ(rig.settings.curves[0].state, 2);
  // Time is index x period x multiplicity in microseconds, given in seconds: 1 x 150 x 1 is
  // 0.00015.
  EXPECT_DOUBLE_EQ(t.Curve(0)[1], 0.00015);
  EXPECT_DOUBLE_EQ(t.Curve(0)[2], 0.0003);
}

// Only whole samples count: 10 / 3 leaves 3 samples and one value over.
TEST(DecodeGraphBlock, TenValuesOfThreeVariablesGiveThreeSamples) {
  GraphRig rig;
  rig.Kinds({K::kNumber, K::kNumber, K::kNumber});
  rig.settings.array.number_factor = {2, 3, 4, 1, 1};
  rig.settings.array.offset = {0, 0, 1, 0, 0};
  std::vector<float> v;
  for (int i = 0; i < 10; ++i) v.push_back(static_cast<float>(i));
  rig.Load(FloatPcBlock(v));
  rig.settings.array.data_type = 3;
  ASSERT_TRUE(rig.data.Decode());
  EXPECT_EQ(rig.data.Curves().count, 3u);
  EXPECT_EQ(rig.data.Curves().Curve(1)[2], 12);      // value 6 x 2
  EXPECT_EQ(rig.data.Curves().Curve(4)[2], 21);      // value 7 x 3
  EXPECT_EQ(rig.data.Curves().Curve(7)[2], 8 * 4 + 1);  // value 8 x 4 + 1; value 9 ignored
}

TEST(DecodeGraphBlock, NothingToDecodeKeepsTheOldCurves) {
  GraphRig rig;
  rig.Kinds({K::kNumber});
  rig.settings.array.data_type = 3;
  rig.Load(FloatPcBlock({5, 6}));
  ASSERT_TRUE(rig.data.Decode());
  ASSERT_EQ(rig.data.Curves().count, 2u);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<K> kinds;
    std::int32_t type;
  } cases[] = {
      {"no variable", FloatPcBlock({1, 2}), {}, 3},
      {"no whole value", {1, 2, 3}, {K::kNumber}, 3},
      {"unknown type", FloatPcBlock({1, 2}), {K::kNumber}, 9},
      {"fewer values than variables", FloatPcBlock({1}), {K::kNumber, K::kNumber}, 3},
  };
  // All cases share one rig, so the curves from 5 and 6 must outlive each failed decode in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.Kinds(c.kinds);
    rig.settings.array.data_type = c.type;
    rig.Load(c.bytes);
    // Decode returns true even when it produced nothing; the block's decoded flag is what tells
    // the difference.
    ASSERT_TRUE(rig.data.Decode());
    EXPECT_EQ(rig.block.decoded, 0);
    EXPECT_EQ(rig.data.Curves().count, 2u);
    EXPECT_EQ(rig.data.Curves().Curve(1)[1], 6);
  }
  EXPECT_EQ(rig.settings.array.data_type, 3);  // the unknown type was not kept
}

TEST(DecodeGraphBlock, MultiplicityZeroDecodesAsOneAndStaysZero) {
  GraphRig rig;
  rig.Kinds({K::kVelocity});
  rig.settings.array.multiplicity = 0;
  rig.settings.array.data_type = 3;
  rig.Load(FloatPcBlock({1, 2}));
  rig.data.Decode();
  EXPECT_DOUBLE_EQ(rig.data.Curves().Curve(0)[1], 0.00015);
  EXPECT_NEAR(rig.data.Curves().Curve(1)[1], 2 * 6.666666666666667, 1e-9);
  // The 1 is used for the calculation only and is not written back to the settings.
  EXPECT_EQ(rig.settings.array.multiplicity, 0);
}

TEST(LayVariable, DifferenceQuotientsAndTheirEnds) {
  const double values[] = {0, 1, 4, 9, 16};
  const double time[] = {0, 1, 2, 3, 4};
  double v[5], d1[5], d2[5];
  LayInput in{values, time, 5, 0, 1, 1.0, 1.0, 1.0, 0.0};
  LayVariable(v, d1, d2, in);
  // Forward differences: entry 3 is (16 - 9) / 1 = 7. The last sample has no successor and gets 0.
  EXPECT_EQ(std::vector<double>(d1, d1 + 5), (std::vector<double>{1, 3, 5, 7, 0}));
  // Built from the first differences, 3 - 1 = 2. The last two entries are 0, because entry 3 would
  // need the filler at the end of d1.
  EXPECT_EQ(std::vector<double>(d2, d2 + 5), (std::vector<double>{2, 2, 2, 0, 0}));
  // Space scales: 0.001 and 0.000001.
  in.first_scale = 0.001;
  in.second_scale = 0.000001;
  LayVariable(v, d1, d2, in);
  EXPECT_DOUBLE_EQ(d1[1], 0.003);
  // The scales compound: the second quotient starts from first differences already scaled, 0.003 -
  // 0.001 = 0.002, and is then multiplied by second_scale.
  EXPECT_DOUBLE_EQ(d2[0], 0.002 * 0.000001);
}

TEST(LayVariable, ZeroTimeStepGivesTheLimitBySign) {
  const double values[] = {1, 0, 0, 5};
  const double time[] = {0, 0, 0, 0};
  double v[4], d1[4], d2[4];
  LayVariable(v, d1, d2, LayInput{values, time, 4, 0, 1, 1.0, 1.0, 1.0, 0.0});
  // A zero time step would give infinity or NaN, so the sign of the difference picks the largest
  // single-precision value instead: 0 - 1 is negative, 0 - 0 stays 0, 5 - 0 is positive.
  EXPECT_EQ(d1[0], -3.4028235e38);
  EXPECT_EQ(d1[1], 0.0);
  EXPECT_EQ(d1[2], 3.4028235e38);
  // The same rule applied to d1: 0 minus the negative limit is positive.
  EXPECT_EQ(d2[0], 3.4028235e38);
}

TEST(LayVariable, OneSampleClearsTheSecondDifferenceAtZeroAndOne) {
  const double values[] = {7};
  const double time[] = {0};
  // The 9s mark entries that LayVariable must leave alone.
  double v[2] = {0, 0}, d1[2] = {9, 9}, d2[2] = {9, 9};
  LayVariable(v, d1, d2, LayInput{values, time, 1, 0, 1, 2.0, 1.0, 1.0, 0.5});
  EXPECT_EQ(v[0], 14.5);
  EXPECT_EQ(d1[0], 0);
  EXPECT_EQ(d1[1], 9);
  EXPECT_EQ(d2[0], 0);
  // Entry 1 is written even for a single sample, so the second-difference array needs room for at
  // least two values.
  EXPECT_EQ(d2[1], 0);
}

TEST(ArrayParametersForm, KindChangeApplyAndStore) {
  ArrayParameters p;
  p.variable_kind = {4, 1, 0, 0, 0};
  p.number_factor = {3.5, 7, 1, 1, 1};
  ArrayParametersForm form(p);
  EXPECT_EQ(form.fields.factor[0], 3.5);  // Number: its factor
  EXPECT_EQ(form.fields.factor[1], 1.0);  // Space: the space discrete
  EXPECT_TRUE(form.FactorEnabled(0));
  EXPECT_FALSE(form.FactorEnabled(1));
  form.fields.multiplicity = 0;
  // Recomputes the factor from the fields as they stand: 1000 / (150 x 1).
  form.KindChanged(2, 2);  // Velocity; multiplicity 0 shown as 1
  EXPECT_EQ(form.fields.multiplicity, 1);
  EXPECT_NEAR(form.fields.factor[2], 6.666666666666667, 1e-12);
  form.fields.interrupt_period = 300;
  form.fields.factor[0] = 9;
  form.Apply();
  // The new period reaches the derived factors through Apply: 1000 / 300.
  EXPECT_NEAR(form.fields.factor[2], 3.333333333333333, 1e-12);
  EXPECT_EQ(form.fields.factor[0], 9);  // a typed Number factor stays
  form.KindChanged(3, 4);
  EXPECT_EQ(form.fields.factor[3], 1.0);
  form.StoreInto(p);
  EXPECT_EQ(p.number_factor[0], 9);
  // The 7 stored here before is overwritten, so switching back to Number later does not recover
  // it.
  EXPECT_EQ(p.number_factor[1], 1.0);  // not Number: 1.0
  EXPECT_EQ(p.variable_kind[2], 2);
  EXPECT_EQ(p.interrupt_period, 300);
}

TEST(ArrayParametersForm, RangeChecks) {
  // A null message means that only the refused field is compared. NaN is among the cases because
  // it compares false with both bounds, so a check written as "below or above" would let it
  // through.
  const struct {
    const char* name;
    void (*edit)(ArrayParametersFields&);
    FieldRefusal::Field field;
    const char* message;
  } cases[] = {
      {"space", [](ArrayParametersFields& f) { f.space_discrete = -1; }, FieldRefusal::Field::kSpace,
       "Please enter a number between 0 and 20000000."},
      {"period", [](ArrayParametersFields& f) { f.interrupt_period = 2.1e7; }, FieldRefusal::Field::kPeriod, nullptr},
      {"multiplicity", [](ArrayParametersFields& f) { f.multiplicity = 20000001; }, FieldRefusal::Field::kMultiplicity,
       "Please enter an integer between 0 and 20000000."},
      {"factor", [](ArrayParametersFields& f) { f.factor[3] = std::nan(""); }, FieldRefusal::Field::kFactor, nullptr},
      {"offset", [](ArrayParametersFields& f) { f.offset[4] = -2.5e7; }, FieldRefusal::Field::kOffset,
       "Please enter a number between -20000000 and 20000000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayParametersForm form{ArrayParameters{}};
    // The defaults must pass, so that a later refusal can come only from the edit.
    EXPECT_FALSE(form.Check());
    c.edit(form.fields);
    const auto refusal = form.Check();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->field, c.field);
    if (c.message) {
      EXPECT_EQ(refusal->message, c.message);
    }
  }
}

TEST(DecodeGraphBlock, TheDialogComesFirstAndCancelChangesNothing) {
  GraphRig rig;
  rig.Kinds({K::kNumber});
  rig.settings.array.data_type = 3;
  rig.Load(FloatPcBlock({1, 2}));
  const ArrayParameters before = rig.settings.array;
  // The callback edits a form, not the settings; returning false drops the form and makes Decode
  // return false.
  EXPECT_FALSE(rig.data.Decode([](ArrayParametersForm& f) {
    f.fields.kind[1] = 4;
    return false;
  }));
  EXPECT_EQ(rig.settings.array, before);
  EXPECT_EQ(rig.block.decoded, 0);
  EXPECT_TRUE(rig.data.Decode([](ArrayParametersForm& f) {
    f.KindChanged(1, 4);
    return true;
  }));
  EXPECT_EQ(rig.settings.array.variable_kind[1], 4);
  // With a second Number variable the two values make one sample, not two.
  EXPECT_EQ(rig.data.Curves().count, 1u);
  EXPECT_EQ(rig.data.Curves().Curve(4)[0], 2);
}

}  // namespace
}  // namespace comtera
