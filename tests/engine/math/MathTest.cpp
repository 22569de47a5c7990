// Pins the conventions of space: left-handed, y up, +z forward, +x right, degrees, Euler order
// roll -> pitch -> yaw. Every sign is checked with concrete vectors.
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Engine;
using namespace Engine::Math;

// The square root of 0.5, about 0.70711, is both the sine and the cosine of 45 degrees, so a unit
// vector midway between two axes has this value on both.
const float kHalf = std::sqrt(0.5f);

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    // The tolerance bounds the length of the difference, so the errors of the three components
    // count together. A NaN distance fails the comparison and falls through to the failure
    // message.
    if (Distance(actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

::testing::AssertionResult SameRotation(const Quat& a, const Quat& b, float degrees = 1e-3f)
{
    // Comparing the angle between the rotations, not the four components, lets q and -q pass as
    // equal, since both turn a vector the same way.
    const float angle = Angle(a, b);
    if (angle <= degrees)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// Each Euler angle in [0, 360) and equal to the expected one modulo 360.
::testing::AssertionResult SameAngles(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f)
{
    for (int i = 0; i < 3; ++i) {
        // The range needs its own check because DeltaAngle wraps: -10 against an expected 350
        // differs by 0 and would pass. Negating the whole condition also rejects NaN.
        if (!(actual[i] >= 0.0f && actual[i] < 360.0f))
            return ::testing::AssertionFailure() << "component " << i << " = " << actual[i]
                                                 << " is outside [0, 360)";
        // The wrapped difference accepts results on either side of the seam: 359.9995 against 0 is
        // off by 0.0005, where plain subtraction would give almost 360.
        if (std::fabs(DeltaAngle(actual[i], expected[i])) > tolerance)
            return ::testing::AssertionFailure() << "component " << i << " = " << actual[i]
                                                 << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// --- Euler angles -------------------------------------------------------------------------------

TEST(MathEuler, SignsAndCompositionOrder)
{
    struct Case {
        Vec3 euler, input, expected;
        const char* why;
    };
    // The order rows combine two quarter turns so that a swapped order ends on another axis. With
    // {90, 90, 0}, pitch takes +z to -y and yaw about y leaves it there. In the last row y is -sin
    // 30 = -0.5, x is 0.866 * 0.866 = 0.75 and z is 0.866 * 0.5 = 0.433.
    const Case cases[] = {
        {{0, 90, 0}, Forward, Right, "positive yaw turns +z toward +x"},
        {{0, 90, 0}, Right, Back, "positive yaw turns +x toward -z"},
        {{0, -90, 0}, Forward, Left, "negative yaw turns left"},
        {{90, 0, 0}, Forward, Down, "positive pitch looks down"},
        {{90, 0, 0}, Up, Forward, "positive pitch tips +y forward"},
        {{45, 0, 0}, Forward, {0, -kHalf, kHalf}, "half a pitch"},
        {{0, 0, 90}, Right, Up, "positive roll turns +x toward +y"},
        {{0, 0, 90}, Up, Left, "positive roll turns +y toward -x"},
        {{90, 90, 0}, Forward, Down, "pitch before yaw (yaw first would give +x)"},
        {{0, 90, 90}, Right, Up, "roll before yaw (yaw first would give -z)"},
        {{90, 0, 90}, Right, Forward, "roll before pitch (pitch first would give +y)"},
        {{30, 60, 0}, Forward, {std::cos(30 * Deg2Rad) * std::sin(60 * Deg2Rad), -0.5f,
                                std::cos(30 * Deg2Rad) * std::cos(60 * Deg2Rad)}, "look right and down"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Rotate(Euler(c.euler), c.input), c.expected)) << c.why;
        // The three-float overload must take pitch, yaw and roll in the order of the vector's x, y
        // and z, so it has to meet the same expectation.
        EXPECT_TRUE(Near(Rotate(Euler(c.euler.x, c.euler.y, c.euler.z), c.input), c.expected)) << c.why;
    }
    // The basis helpers agree with Rotate.
    const Quat q = Euler(0, 90, 0);
    // A yaw of 90 carries +z to +x and +x to -z and leaves +y alone, so the three axes tell a
    // correct basis from one with a flipped sign.
    EXPECT_TRUE(Near(ForwardOf(q), Right));
    EXPECT_TRUE(Near(RightOf(q), Back));
    EXPECT_TRUE(Near(UpOf(q), Up));
    EXPECT_TRUE(Near(Rotate(Inverse(q), Right), Forward));
}

// Several Euler triples describe one rotation. This table fixes which triple comes back: pitch in
// [0, 90] or [270, 360), with yaw and roll making up the rest.
TEST(MathEuler, AnglesRoundTripIntoZeroTo360)
{
    struct Case {
        Vec3 in, out;
    };
    // For pitch 120, +z goes to y = -0.866, z = -0.5. Pitch 60 gives y = -0.866, z = 0.5, and yaw
    // 180 then flips z, so {60, 180, 180} is the same turn. At pitch 90 the result depends on yaw
    // minus roll, 30 - 20 = 10, and at -90 on their sum, 30 + 20 = 50.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{350, 200, 100}, {350, 200, 100}},
        {{0, 720 + 45, 0}, {0, 45, 0}},
        {{0, -360, 0}, {0, 0, 0}},
        {{89.9f, 30, 40}, {89.9f, 30, 40}},
        {{-89.9f, 30, 40}, {270.1f, 30, 40}},
        {{120, 0, 0}, {60, 180, 180}}, // pitch past vertical is the same as turning round
        // Gimbal lock: yaw and roll share an axis, roll comes back 0.
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 out = EulerAngles(Euler(c.in));
        EXPECT_TRUE(SameAngles(out, c.out, 0.01f)) << "in " << c.in.x << ", " << c.in.y << ", " << c.in.z;
        // Rebuilding the rotation from the returned angles checks the turn itself, independently
        // of which triple the table expects.
        EXPECT_TRUE(SameRotation(Euler(out), Euler(c.in)));
    }
}

TEST(MathEuler, EveryRotationOfAGridSurvivesTheRoundTrip)
{
    // The values at and just beside the poles are the hard ones. At 89.999 the cosine of the pitch
    // is only about 1.7e-5, so yaw and roll have to come from very small numbers. Nine values on
    // three axes give 729 rotations.
    const float pitches[] = {-90, -89.999f, -60, -15, 0, 15, 45, 89.999f, 90};
    for (float p : pitches)
        for (float y = -180; y <= 180; y += 45)
            for (float r = -180; r <= 180; r += 45) {
                // The returned triple is not compared with p, y and r, since it may rightly
                // differ. What has to hold is the range and the rotation it stands for.
                const Quat q = Euler(p, y, r);
                const Vec3 out = EulerAngles(q);
                // The upper bound is easy to break by rounding: a tiny negative angle plus 360
                // becomes exactly 360 in float.
                for (int i = 0; i < 3; ++i)
                    ASSERT_TRUE(out[i] >= 0.0f && out[i] < 360.0f) << p << " " << y << " " << r;
                ASSERT_TRUE(SameRotation(Euler(out), q, 2e-3f)) << p << " " << y << " " << r;
            }
}

// --- LookRotation -------------------------------------------------------------------------------

TEST(MathLookRotation, BuildsTheBasisAndMatchesEulerAngles)
{
    struct Case {
        Vec3 forward, up, euler;
    };
    // Forward vectors of length 1.41 and 3 show that only the direction counts. In the last row up
    // leans toward forward; taking away its part along forward, (0.5, 0, 0.5), leaves +y, hence
    // the same angles as with a plain Up.
    const Case cases[] = {
        {Forward, Up, {0, 0, 0}},
        {{1, 0, 1}, Up, {0, 45, 0}},
        {Right * 3.0f, Up, {0, 90, 0}},
        {Back, Up, {0, 180, 0}},
        {{0, -1, 1}, Up, {45, 0, 0}},  // looking down is positive pitch
        {{0, 1, 1}, Up, {315, 0, 0}},  // looking up is negative pitch
        {Forward, Right, {0, 0, 270}}, // +y turned onto +x is negative roll
        {{1, 0, 1}, {0.5f, 1, 0.5f}, {0, 45, 0}}, // up need not be perpendicular
    };
    for (const Case& c : cases) {
        const Quat q = LookRotation(c.forward, c.up);
        const Vec3 f = Normalized(c.forward);
        EXPECT_TRUE(Near(ForwardOf(q), f));
        // In this left-handed space up x forward gives right; swapping the operands would give
        // left. The product is normalized because up need be neither unit length nor perpendicular
        // to forward.
        EXPECT_TRUE(Near(RightOf(q), Normalized(Cross(c.up, f))));
        // The resulting up must be square to forward and on the same side as the requested up. The
        // first check alone would also accept an upside-down basis.
        EXPECT_NEAR(Dot(UpOf(q), f), 0.0f, 1e-5f);
        EXPECT_GT(Dot(UpOf(q), c.up), 0.0f);
        EXPECT_TRUE(Near(Rotate(Inverse(q), f), Forward));
        EXPECT_TRUE(SameAngles(EulerAngles(q), c.euler));
    }
}

TEST(MathLookRotation, DegenerateInputs)
{
    // A zero vector names no direction to look in, so the result is the identity instead of NaN
    // from a division by zero length.
    EXPECT_TRUE(SameRotation(LookRotation(Zero), Identity));
    // Forward parallel to up still looks along forward.
    EXPECT_TRUE(Near(ForwardOf(LookRotation(Up)), Up));
    // With forward parallel to up, their cross product is zero and gives no right axis. The roll
    // is then a free choice, so only the forward axis is checked.
    EXPECT_TRUE(Near(ForwardOf(LookRotation(Down * 2.0f, Up)), Down));
}

TEST(MathLookRotation, FromToRotationTurnsTheShortestWay)
{
    // The pairs cover a quarter turn, vectors that are not unit length, opposite vectors and equal
    // ones. Opposite vectors have no unique axis, so the checks below accept any axis that gives a
    // half turn.
    const Vec3 pairs[][2] = {
        {Forward, Right}, {Forward, {0, -2, 2}}, {Up, Down}, {Forward, Back}, {Right, Right}};
    for (const auto& p : pairs) {
        const Quat q = FromToRotation(p[0], p[1]);
        EXPECT_TRUE(Near(Rotate(q, Normalized(p[0])), Normalized(p[1])));
        // Landing on the target is not enough, because an extra twist about the target would land
        // there too. Such a twist makes the total angle larger than the angle between the vectors
        // and fails here.
        EXPECT_NEAR(Angle(Identity, q), Angle(p[0], p[1]), 1e-3f);
    }
    EXPECT_TRUE(SameRotation(FromToRotation(Zero, Up), Identity));
}

// --- angles -------------------------------------------------------------------------------------

TEST(MathAngle, UnsignedAndSigned)
{
    EXPECT_NEAR(Angle(Forward, Right), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Forward, Back), 180.0f, 1e-4f);
    EXPECT_NEAR(Angle(Forward, Forward * 5.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(Right, {1, 1, 0}), 45.0f, 1e-4f);
    // A zero vector has no direction; the answer is exactly 0, not a NaN out of the normalization.
    EXPECT_EQ(Angle(Zero, Right), 0.0f);

    // Swapping the two vectors flips the sign. About +y, +x and +z, a positive result has the
    // sense of positive yaw, pitch and roll from the Euler table.
    EXPECT_NEAR(SignedAngle(Forward, Right, Up), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Right, Forward, Up), -90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Forward, Down, Right), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Right, Up, Forward), 90.0f, 1e-4f);
    // The sign is the sense of AngleAxis about the same axis.
    const Vec3 axis = Normalized({0.3f, 1.0f, -0.2f});
    // The cross product makes v perpendicular to the axis, so turning by a moves v through the
    // full angle a. A vector leaning toward the axis would sweep a smaller one.
    const Vec3 v = Normalized(Cross(axis, Right));
    // Steps of 20 from -170 pass through -10 and 10, so the loop misses 0 and the half turn, where
    // either sign would describe the same result.
    for (float a = -170; a <= 170; a += 20)
        EXPECT_NEAR(SignedAngle(v, Rotate(AngleAxis(a, axis), v), axis), a, 1e-3f) << a;
}

TEST(MathAngle, QuaternionAngleIgnoresTheDoubleCover)
{
    const Quat q = Euler(10, 20, 30);
    EXPECT_NEAR(Angle(Identity, Euler(0, 30, 0)), 30.0f, 1e-4f);
    // Multiplying by a further turn of 170 degrees puts the two rotations 170 apart whatever q is.
    EXPECT_NEAR(Angle(q, q * AngleAxis(170, Up)), 170.0f, 1e-3f);
    EXPECT_NEAR(Angle(q, -q), 0.0f, 1e-4f);
}

TEST(MathAngle, DeltaAngleWrapsIntoHalfOpenRange)
{
    struct Case {
        float current, target, delta;
    };
    // The range is (-180, 180]: both -180 and 540 come out as +180, while 181 wraps to -179. From
    // 10 to 350 the raw difference is 340, and the short way is -20.
    const Case cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180},
        {0, 181, -179}, {720, 30, 30}, {-45, 45, 90},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
    // The result continues from the start value and is not wrapped: the short way from 350 to 10
    // is +20, and half of it gives 350 + 10 = 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(LerpAngle(350, 10, 2.0f), 370.0f, 1e-4f); // t clamped
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // From 10 to 350 the short way is -20, so a step of 5 goes down to 5.
    EXPECT_NEAR(MoveTowardsAngle(10, 350, 5), 5.0f, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 50), 370.0f, 1e-4f); // lands exactly, unwrapped
}

// --- interpolation ------------------------------------------------------------------------------

TEST(MathInterpolation, QuaternionSlerpAndRotateTowards)
{
    // The two yaws lie 60 degrees apart, so the expected yaw below is 10 + 60 * t, with t held to
    // [0, 1] by Slerp and left free by SlerpUnclamped: t = 2 gives 130.
    const Quat a = Euler(0, 10, 0);
    const Quat b = Euler(0, 70, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 40, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 3), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2), Euler(0, 130, 0)));
    // Shortest way: 10 -> 350 passes through 0, not 180.
    EXPECT_TRUE(SameRotation(Slerp(a, Euler(0, 350, 0), 0.5f), Identity));
    // -b is the same rotation as b but lies on the far side in component space. Without choosing
    // the nearer sign the blend would take the long way round.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Euler(0, 40, 0)));

    // The limit is in degrees: 15 of the 60 leads to yaw 25, while 500 covers the whole gap and
    // ends on b without passing it.
    EXPECT_TRUE(SameRotation(RotateTowards(a, b, 15), Euler(0, 25, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(a, b, 500), b));
    // Equal rotations leave an angle of 0, so the share of the turn must not come from dividing by
    // it.
    EXPECT_TRUE(SameRotation(RotateTowards(a, a, 5), a));
}

TEST(MathInterpolation, VectorSlerpAndRotateTowards)
{
    EXPECT_TRUE(Near(Slerp(Forward, Right, 0.5f), {kHalf, 0, kHalf}));
    EXPECT_TRUE(Near(Slerp(Forward, Right * 3.0f, 0.5f), Vec3{kHalf, 0, kHalf} * 2.0f)); // length lerps
    EXPECT_TRUE(Near(Slerp(Forward, Right, 2), Right));
    // Unclamped, t = 2 doubles the 90-degree arc from +z to +x and ends at -z.
    EXPECT_TRUE(Near(SlerpUnclamped(Forward, Right, 2), Back));
    const Vec3 half = Slerp(Forward, Back, 0.5f); // opposite: any perpendicular, unit length
    EXPECT_NEAR(Dot(half, Forward), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(half), 1.0f, 1e-5f);

    // The third argument limits the turn in degrees, the fourth the change in length. Here the
    // length may not change, and both sides of forward are tried to pin the direction of turning.
    EXPECT_TRUE(Near(RotateTowards(Forward, Right, 30, 0), Rotate(Euler(0, 30, 0), Forward)));
    EXPECT_TRUE(Near(RotateTowards(Forward, Left, 30, 0), Rotate(Euler(0, -30, 0), Forward)));
    EXPECT_TRUE(Near(RotateTowards(Forward, Right, 720, 0), Right));
    // Direction and length move independently: 180 degrees is enough to reach +x, but the length
    // may grow only from 1 to 2 on its way to 5.
    EXPECT_TRUE(Near(RotateTowards(Forward, Right * 5.0f, 180, 1), Right * 2.0f));
    EXPECT_TRUE(Near(RotateTowards(Forward, Right * 5.0f, 180, 100), Right * 5.0f));
    // Zero has no direction to turn from, so the result takes the target's direction at once, with
    // the length limit of 1.
    EXPECT_TRUE(Near(RotateTowards(Zero, Right * 5.0f, 10, 1), Right));
}

TEST(MathInterpolation, MoveTowardsNeverOvershoots)
{
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(MoveTowards(10.0f, 0.0f, 3.0f), 7.0f);
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_EQ(MoveTowards(9.5f, 10.0f, 1.0f), 10.0f);
    // The target is 5 away, so a step of 1 covers a fifth of each component: 3 / 5 and 4 / 5.
    EXPECT_TRUE(Near(MoveTowards(Zero, {3, 4, 0}, 1.0f), {0.6f, 0.8f, 0}));
    const Vec3 target{3, 4, 0};
    // Exact equality requires the target itself once the step reaches it; adding up a scaled
    // difference could miss it by a rounding error. The next line covers zero distance, where
    // there is no direction to divide out.
    EXPECT_EQ(MoveTowards(Vec3{2.9f, 4, 0}, target, 1.0f), target);
    EXPECT_EQ(MoveTowards(target, target, 1.0f), target);
}

TEST(MathInterpolation, ScalarHelpers)
{
    EXPECT_EQ(Lerp(2, 4, 0.5f), 3.0f);
    EXPECT_EQ(Lerp(2, 4, 2.0f), 4.0f);
    EXPECT_EQ(LerpUnclamped(2, 4, 2.0f), 6.0f);
    EXPECT_EQ(InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(InverseLerp(2, 4, 9), 1.0f);
    // An empty range would divide by zero; the answer is 0.
    EXPECT_EQ(InverseLerp(2, 2, 9), 0.0f);
    EXPECT_EQ(SmoothStep(10, 20, 0.5f), 15.0f);
    // The curve is 3t^2 - 2t^3. At 0.25 that is 0.1875 - 0.03125 = 0.15625 of the way from 10 to
    // 20.
    EXPECT_NEAR(SmoothStep(10, 20, 0.25f), 10.0f + 10.0f * 0.15625f, 1e-5f);
    EXPECT_EQ(SmoothStep(10, 20, 5.0f), 20.0f);
    EXPECT_EQ(Clamp(5, 0, 1), 1.0f);
    EXPECT_EQ(Clamp01(-1), 0.0f);
    EXPECT_NEAR(Repeat(-1, 360), 359.0f, 1e-4f);
    EXPECT_NEAR(Repeat(725, 360), 5.0f, 1e-4f);
    // -1e-9 + 360 rounds to 360 in float, which would fall outside the half-open range.
    EXPECT_LT(Repeat(-1e-9f, 360), 360.0f);
    // The value climbs to 2 and comes back with a period of 4: 3 is one past the top and gives 1,
    // and 5 is one into the next period and gives 1 again.
    EXPECT_NEAR(PingPong(3, 2), 1.0f, 1e-5f);
    EXPECT_NEAR(PingPong(5, 2), 1.0f, 1e-5f);
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    // The tolerance grows with the size of the numbers: a gap of 1 is accepted at a million, while
    // a gap of 0.001 next to 0 is not.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 1.0f));
    EXPECT_FALSE(Approximately(0.0f, 1e-3f));
}

// --- SmoothDamp ---------------------------------------------------------------------------------

TEST(MathSmoothDamp, ConvergesWithoutOvershoot)
{
    const float dt = 1.0f / 60.0f;
    float x = 0, velocity = 0;
    // Velocity is state the caller keeps: each call reads it and writes it back. Over 300 steps,
    // five seconds, the value may neither fall back nor pass 10.
    for (int i = 0; i < 300; ++i) {
        const float next = SmoothDamp(x, 10, velocity, 0.3f, dt);
        ASSERT_GE(next, x);
        ASSERT_LE(next, 10.0f);
        x = next;
    }
    EXPECT_NEAR(x, 10.0f, 1e-2f);

    // maxSpeed caps each step.
    x = 0, velocity = 0;
    for (int i = 0; i < 60; ++i) {
        const float next = SmoothDamp(x, 10, velocity, 0.3f, dt, 2.0f);
        // At a top speed of 2 per second one frame moves at most 2 / 60, about 0.033; the small
        // extra allows for rounding.
        ASSERT_LE(next - x, 2.0f * dt + 1e-5f);
        x = next;
    }

    // A big velocity toward the target stops on it instead of passing it.
    velocity = 100;
    // A speed of 100 over 0.1 s would carry far beyond 1. The result is the target exactly, and
    // the velocity is cleared so that the next call does not push past it.
    EXPECT_EQ(SmoothDamp(0, 1, velocity, 0.3f, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
    // No time, no change.
    velocity = 3;
    // With a time step of 0 the value stays put and the velocity survives, so a paused frame
    // neither loses the motion nor divides by zero.
    EXPECT_EQ(SmoothDamp(0, 1, velocity, 0.3f, 0.0f), 0.0f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(MathSmoothDamp, VectorConvergesAlongTheLine)
{
    const Vec3 target{3, -4, 12};
    Vec3 p = Zero, velocity = Zero;
    float last = Distance(p, target);
    for (int i = 0; i < 300; ++i) {
        p = SmoothDamp(p, target, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(Distance(p, target), last + 1e-5f);
        // The walk starts at the origin, so the remaining vector points the same way as the target
        // until p passes it, when the dot product turns negative.
        ASSERT_GE(Dot(target - p, target), -1e-4f); // never past the target
        last = Distance(p, target);
    }
    EXPECT_LT(last, 1e-2f);

    velocity = Vec3{0, 0, 100};
    EXPECT_EQ(SmoothDamp(Zero, Forward, velocity, 0.3f, 0.1f), Forward);
    EXPECT_EQ(velocity, Zero);
}

// --- vectors and matrices -----------------------------------------------------------------------

TEST(MathVector, Helpers)
{
    EXPECT_TRUE(Near(Cross(Right, Up), Forward));
    EXPECT_TRUE(Near(Cross(Up, Forward), Right));
    EXPECT_TRUE(Near(ProjectOnPlane({1, 2, 3}, Up * 5.0f), {1, 0, 3}));
    // With no normal there is nothing to remove and the vector comes back whole, while Project
    // onto zero gives zero, so the two parts still add up to the input.
    EXPECT_TRUE(Near(ProjectOnPlane({1, 2, 3}, Zero), {1, 2, 3}));
    EXPECT_TRUE(Near(Project({1, 2, 3}, Up * 5.0f), {0, 2, 0}));
    EXPECT_TRUE(Near(Project({1, 2, 3}, Zero), Zero));
    EXPECT_TRUE(Near(Reflect({1, -1, 0}, Up), {1, 1, 0}));
    EXPECT_TRUE(Near(ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0}));
    EXPECT_TRUE(Near(ClampMagnitude({0.3f, 0.4f, 0}, 1), {0.3f, 0.4f, 0}));
    EXPECT_TRUE(Near(Normalized({0, 3, 4}), {0, 0.6f, 0.8f}));
    EXPECT_EQ(Normalized(Zero), Zero);
    // A length of 1e-7 counts as zero: scaling it up to 1 would turn rounding noise into a
    // direction.
    EXPECT_EQ(Normalized(Vec3{0, 1e-7f, 0}), Zero);
    EXPECT_EQ(Magnitude({3, 4, 0}), 5.0f);
    EXPECT_EQ(SqrMagnitude({3, 4, 0}), 25.0f);
    EXPECT_EQ(Distance(One, {4, 5, 1}), 5.0f);
    EXPECT_TRUE(Near(Scale({1, 2, 3}, {4, 5, 6}), {4, 10, 18}));
    EXPECT_TRUE(Near(Rotate(AngleAxis(90, Up * 7.0f), Forward), Right)); // axis need not be unit
    EXPECT_TRUE(SameRotation(AngleAxis(90, Zero), Identity));
}

TEST(MathMatrix, TRSInverseAndDecompose)
{
    const Vec3 position{1, -2, 3};
    const Quat rotation = Euler(10, 20, 30);
    const Vec3 scale{2, 3, 4};
    const Mat4 m = TRS(position, rotation, scale);
    const Vec3 samples[] = {Zero, Forward, {1, 2, 3}, {-5, 0.5f, 7}};
    for (const Vec3& v : samples) {
        // The matrix scales first, then rotates, then moves. Since the scale differs per axis, any
        // other order gives different points.
        EXPECT_TRUE(Near(TransformPoint(m, v), position + Rotate(rotation, scale * v), 1e-4f));
        EXPECT_TRUE(Near(TransformPoint(Inverse(m), TransformPoint(m, v)), v, 1e-4f));
        EXPECT_TRUE(Near(TransformDirection(m, v), Rotate(rotation, scale * v), 1e-4f)); // scaled, not moved
    }

    // A negative scale mirrors the axes, and the sign must come back on x. A zero scale wipes out
    // one axis of the matrix, so its direction has to follow from the other two for the rotation
    // to be recovered.
    const Vec3 scales[] = {scale, {-2, 3, 4}, {2, 3, 0}, {2, 0, 4}};
    for (const Vec3& s : scales) {
        Vec3 p, sOut;
        Quat r;
        DecomposeTRS(TRS(position, rotation, s), p, r, sOut);
        EXPECT_TRUE(Near(p, position));
        EXPECT_TRUE(Near(sOut, s, 1e-4f)) << s.x << " " << s.y << " " << s.z;
        EXPECT_TRUE(SameRotation(r, rotation, 1e-2f)) << s.x << " " << s.y << " " << s.z;
    }
}

// --- Color --------------------------------------------------------------------------------------

TEST(MathColor, FromHexAndOperators)
{
    EXPECT_EQ(Color::FromHex("#FF0000"), Color::Red);
    EXPECT_EQ(Color::FromHex("#000000"), Color::Black);
    const std::optional<Color> c = Color::FromHex("#00ff0080");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, (Color{0, 1, 0, 128.0f / 255.0f}));
    // Besides wrong lengths and digits outside hex, the list has nine characters without the
    // leading #: the length of a colour with alpha, but still refused.
    for (const char* bad : {"", "#", "FF0000", "#FF00", "#GG0000", "#FF0000F", "#FF000000FF", "FF0000FF0"})
        EXPECT_FALSE(Color::FromHex(bad).has_value()) << bad;

    EXPECT_EQ((Color{1, 0, 0}), Color::Red); // alpha defaults to opaque
    EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.25f), (Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 4.0f), Color::White);
    // Scaling by a number also scales alpha, so half of opaque white is half transparent.
    EXPECT_EQ(Color::White * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Color::Yellow * Color::Gray, (Color{0.5f, 0.5f, 0, 1}));
}

} // namespace
