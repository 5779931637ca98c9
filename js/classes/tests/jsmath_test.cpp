// The Math object: its functions with their argument rules, the constants
// and the random-number generator.
#include "jsdatetest.h"

#include <math.h>

#include <bit>

#include <ecmavm16/prmjtime.h>

#include "classes/jsmath.h"

// Calls the Math functions through the engine and compares the results with tables, with property
// attributes and with a separate model of the random generator. SetUp goes through Zone, which
// creates the Math object that the calls need. Call2 makes a call and leaves its outcome in ok;
// Apply builds the arguments from a table row, calls through Call2 and turns the result into a
// number. Tests choose the language version on the context first, because max, min and round
// depend on it. The random tests also read or write the runtime's rngState directly.
class MathTest : public DateTest {
protected:
    void SetUp() override
    {
        DateTest::SetUp();
        Zone(kUTC);
    }
    // Success is not checked here, so that a test can expect a failure; callers look at ok before
    // they rely on the result.
    jsval Call2(const char *name, std::vector<jsval> args)
    {
        jsval rval = JSVAL_VOID;
        ok = Call(math, name, args, &rval);
        return rval;
    }
    /* One row of a table: a function, its arguments, its result. */
    struct Row {
        const char *name;
        std::vector<jsdouble> args;
        jsdouble expected;
    };
    /* The row's function called with its arguments; its result as a number. */
    jsdouble Apply(const Row &row)
    {
        std::vector<jsval> args;
        for (jsdouble d : row.args)
            args.push_back(N(d));
        jsval v = Call2(row.name, args);
        EXPECT_TRUE(ok) << row.name;
        return ToNum(v);
    }
};

/* The older versions' rules; the ECMA versions' differing ones follow. */
TEST_F(MathTest, FunctionsAndTheirArguments)
{
    JS_SetVersion(cx, JSVERSION_1_2);
    const jsdouble nan = NAN;
    // Round is the floor of the value plus 0.5 in these rows: -2.5 gives floor(-2) = -2 and -0.6
    // gives floor(-0.1) = -1.
    const Row rows[] = {
        {"max", {nan, 1}, 1},            // a NaN first loses ...
        {"max", {1, nan}, nan},          // ... a NaN second wins
        {"min", {nan, 1}, nan},
        {"min", {1, nan}, 1},
        {"max", {}, nan},
        {"min", {}, nan},
        {"max", {3}, nan},               // the missing second argument is NaN
        {"max", {2, 7}, 7},
        {"min", {2, 7}, 2},
        {"max", {1, 2, 99}, 2},          // two arguments only
        {"round", {2.5}, 3},
        {"round", {-2.5}, -2},
        {"round", {-0.4}, 0},
        {"round", {-0.6}, -1},
        {"abs", {-2}, 2},
        {"ceil", {1.2}, 2},
        {"floor", {-1.2}, -2},
        {"pow", {2, 10}, 1024},
        {"atan2", {1, 0}, M_PI / 2},     // the first argument is y
        {"atan2", {0, -1}, M_PI},
        {"sqrt", {2}, M_SQRT2},
        {"exp", {1}, M_E},
        {"log", {M_E}, 1},
        {"cos", {0}, 1},
        {"sin", {}, nan},
        {"tan", {0}, 0},
        {"acos", {1}, 0},
        {"asin", {1}, M_PI / 2},
        {"atan", {INFINITY}, M_PI / 2},
    };
    for (const auto &row : rows) {
        jsdouble d = Apply(row);
        // A NaN equals nothing, itself included, so it needs its own test.
        if (isnan(row.expected))
            EXPECT_TRUE(isnan(d)) << row.name << " gave " << d;
        else
            EXPECT_DOUBLE_EQ(d, row.expected) << row.name;
    }
}

/* Versions 0 and 130: a NaN on either side of max and min wins, +0 is
 * above -0, and round keeps the sign of a zero and never rounds its sum. */
TEST_F(MathTest, ECMAVersionsRoundMaxAndMin)
{
    const jsdouble nan = NAN;
    // Two round rows catch an implementation that adds 0.5 and takes the floor.
    // 0.49999999999999994 + 0.5 rounds up to 1 as a double, though the answer is 0.
    // 4503599627370497 is 2^52 + 1, where doubles are 1 apart, so adding 0.5 is a tie that goes to
    // the even neighbour, one too high.
    const Row rows[] = {
        {"max", {nan, 1}, nan},           {"max", {1, nan}, nan},
        {"min", {nan, 1}, nan},           {"min", {1, nan}, nan},
        {"max", {nan, -INFINITY}, nan},   {"max", {3}, nan},
        {"max", {-0.0, 0.0}, 0.0},        {"max", {0.0, -0.0}, 0.0},
        {"max", {-0.0, -0.0}, -0.0},      {"min", {0.0, -0.0}, -0.0},
        {"min", {-0.0, 0.0}, -0.0},       {"min", {0.0, 0.0}, 0.0},
        {"max", {1, 2, 99}, 2},           {"min", {-INFINITY, 5}, -INFINITY},
        {"round", {-0.5}, -0.0},          {"round", {-0.0}, -0.0},
        {"round", {-0.4}, -0.0},          {"round", {0.4}, 0.0},
        {"round", {2.5}, 3},              {"round", {-2.5}, -2},
        {"round", {-0.6}, -1},            {"round", {0.49999999999999994}, 0},
        {"round", {4503599627370497.0}, 4503599627370497.0},
        {"round", {-INFINITY}, -INFINITY}, {"round", {nan}, nan},
    };
    for (JSVersion version : {JSVERSION_DEFAULT, JSVERSION_1_3}) {
        JS_SetVersion(cx, version);
        for (const auto &row : rows) {
            jsdouble d = Apply(row);
            // -0.0 == 0.0 holds, so the sign bits are compared as well; otherwise the rows about
            // signed zeros would pass with either zero.
            if (isnan(row.expected))
                EXPECT_TRUE(isnan(d)) << row.name << " gave " << d;
            else
                EXPECT_TRUE(d == row.expected && signbit(d) == signbit(row.expected))
                    << row.name << "(" << row.args[0] << ") gave " << d << ", version " << version;
        }
    }
}

TEST_F(MathTest, IntegralResultsAreTaggedIntegers)
{
    // The raw values are compared, so a double holding 2 would not pass.
    EXPECT_EQ(Call2("abs", {N(-2)}), INT_TO_JSVAL(2));
    jsval negativeZero = Call2("round", {N(-0.4)});  // -0 is no tagged integer
    ASSERT_TRUE(JSVAL_IS_DOUBLE(negativeZero));
    EXPECT_TRUE(signbit(*JSVAL_TO_DOUBLE(negativeZero)));
    JS_SetVersion(cx, JSVERSION_1_2);
    EXPECT_EQ(Call2("round", {N(-0.4)}), INT_TO_JSVAL(0));   // floor(0.1) is +0
    EXPECT_EQ(Call2("floor", {Str("7.9")}), INT_TO_JSVAL(7)); // strings convert
    // One half has no integer form, so the result must be a double and is read through its
    // pointer.
    jsval half = Call2("pow", {N(2), N(-1)});
    ASSERT_TRUE(JSVAL_IS_DOUBLE(half));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(half), 0.5);
}

TEST_F(MathTest, FailedConversionFailsTheCall)
{
    // The global object has neither valueOf nor toString: it cannot convert.
    Call2("max", {N(1), OBJECT_TO_JSVAL(global)});
    // The failure must show as a failed call with one report, not as a NaN result.
    EXPECT_FALSE(ok);
    ASSERT_EQ(js_test_errors.size(), 1u);
}

TEST_F(MathTest, ConstantsAreReadOnlyAndPermanent)
{
    const std::pair<const char *, jsdouble> constants[] = {
        {"E", 2.718281828459045},    {"LOG2E", 1.4426950408889634},
        {"LOG10E", 0.4342944819032518}, {"LN2", 0.6931471805599453},
        {"LN10", 2.302585092994046}, {"PI", 3.141592653589793},
        {"SQRT2", 1.4142135623730951}, {"SQRT1_2", 0.7071067811865476},
    };
    for (auto [name, value] : constants) {
        jsval v;
        ASSERT_TRUE(JS_GetProperty(cx, math, name, &v));
        // Comparing bit patterns allows no tolerance: a constant that is off in its last bit
        // fails.
        EXPECT_EQ(std::bit_cast<uint64>(ToNum(v)), std::bit_cast<uint64>(value)) << name;
        uintn attrs = 0;
        JSBool found = JS_FALSE;
        ASSERT_TRUE(JS_GetPropertyAttributes(cx, math, name, &attrs, &found));
        EXPECT_TRUE(found);
        EXPECT_EQ(attrs, (uintn)(JSPROP_READONLY | JSPROP_PERMANENT)) << name;
    }
    // The results of the set and the delete are ignored on purpose; what counts is that PI still
    // reads the same afterwards.
    jsval three = INT_TO_JSVAL(3), pi;
    JS_SetProperty(cx, math, "PI", &three);
    JS_DeleteProperty(cx, math, "PI");
    ASSERT_TRUE(JS_GetProperty(cx, math, "PI", &pi));
    EXPECT_EQ(ToNum(pi), M_PI);
}

TEST_F(MathTest, MathIsAPlainObjectOnTheGlobal)
{
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "Math", &v));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(math));
    EXPECT_EQ(JS_GetClass(math), &js_MathClass);
    // Starts at a value other than the expected 0, so the 0 has to come from the call.
    uintn attrs = 99;
    JSBool found = JS_FALSE;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, global, "Math", &attrs, &found));
    EXPECT_EQ(attrs, 0u);
    jsval src = Call2("toSource", {});
    ASSERT_TRUE(ok);
    // First the identity of the atom's own string, then its text.
    EXPECT_EQ(src, ATOM_KEY(rt->atomState.MathAtom));
    EXPECT_EQ(js_test_text(cx, src), "Math");
    for (const char *name : {"abs", "max", "random", "tan", "toSource"}) {
        ASSERT_TRUE(JS_GetProperty(cx, math, name, &v));
        EXPECT_FALSE(JSVAL_IS_PRIMITIVE(v)) << name;
    }
}

namespace {

constexpr uint64 kMultiplier = 0x5D0EECE66DULL;
constexpr uint64 kMask = (1ULL << 48) - 1;

uint64 NextSeed(uint64 seed)
{
    // The product may wrap at 2^64. That does not disturb the low 48 bits, which are all the mask
    // keeps, because 2^64 is a multiple of 2^48.
    return (seed * kMultiplier + 0xB) & kMask;
}

}  // namespace

TEST_F(MathTest, RandomIsSeededFromTheClockAndFollowsTheGenerator)
{
    // Needs a runtime whose generator has not been used yet; the first call to random fills in the
    // state checked below.
    EXPECT_EQ(rt->rngState.initialized, 0);
    int64 before = PRMJ_Now() / 1000;
    jsval first = Call2("random", {});
    int64 after = PRMJ_Now() / 1000;
    ASSERT_TRUE(ok);
    EXPECT_EQ(rt->rngState.initialized, 1);
    EXPECT_EQ(rt->rngState.multiplier, kMultiplier);
    EXPECT_EQ(rt->rngState.addend, 0xBu);
    EXPECT_EQ(rt->rngState.mask, kMask);
    // 18014398509481984 is 2^54, as a draw joins two pieces of 27 bits.
    EXPECT_EQ(rt->rngState.scale, 18014398509481984.0);

    // Find the clock reading the seed came from; it lies between the two.
    uint64 seed = 0;
    bool found = false;
    // The exact reading is unknown, so each one between the two clock calls is tried. The seed is
    // the reading xor the multiplier, cut to 48 bits, and one draw advances it twice, hence the
    // nested NextSeed.
    for (int64 ms = before; ms <= after && !found; ms++) {
        uint64 s = ((uint64)ms ^ kMultiplier) & kMask;
        if (NextSeed(NextSeed(s)) == rt->rngState.seed) {
            seed = s;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "the state does not follow from a clock reading";

    jsval v = first;
    for (int i = 0; i < 5; i++) {
        // Shifting a 48-bit seed right by 21 leaves its top 27 bits. The first step gives the
        // upper half of the fraction and the second the lower half, so the order of these two
        // lines matters.
        uint64 a = (seed = NextSeed(seed)) >> 21;
        uint64 b = (seed = NextSeed(seed)) >> 21;
        jsdouble expected = (jsdouble)(a * (1ULL << 27) + b) / 18014398509481984.0;
        jsdouble d = ToNum(v);
        EXPECT_EQ(d, expected) << "draw " << i;
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
        // Drawn at the end of the pass, so that the first pass checks the value that seeded the
        // generator and the model stays in step with the engine.
        v = Call2("random", {});
    }
}

TEST_F(MathTest, RandomIsNeverReseeded)
{
    // The leading 1 marks the state as initialized, so random has to go on from the seed of 0
    // instead of reading the clock.
    rt->rngState = {1, kMultiplier, 0xB, kMask, 0, 18014398509481984.0};
    // From seed 0 the first draw is the addend alone: 0xB >> 21 is 0.
    uint64 b = NextSeed(0xB) >> 21;
    EXPECT_EQ(ToNum(Call2("random", {})), (jsdouble)b / 18014398509481984.0);
    EXPECT_EQ(rt->rngState.seed, NextSeed(0xB));
}
