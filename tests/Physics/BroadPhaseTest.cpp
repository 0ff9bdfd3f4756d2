/*
 * Checks that the candidate pairs of FindTouchingPairs lead to the same contacts, in the same
 * order and with the same bits, as testing every pair of shapes. Both routes end in TestPair, so a
 * difference can only come from which pairs were proposed, in what order, and which shape came
 * first. Two tests feed random shape lists straight to this comparison. The last one steps two
 * copies of a level through whole physics updates, one with the sweep and one without, and
 * compares the velocities of the bodies.
 */
#include "Physics/BroadPhase.h"
#include "Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using Physics::CollisionShape;
using Physics::Contact;
using PhysicsWorldBroadPhase = PhysicsTests::PhysicsWorld;

// Runs the exact test on one pair and appends what it finds to contacts; the order of a and b
// decides which collider is recorded as A.
void TestPair(std::vector<Contact>& contacts, const CollisionShape& a, const CollisionShape& b)
{
    // Group 0 filters nothing: two shapes of group 0 are tested, two of group 2 are skipped, and 0
    // against 2 is tested.
    if (a.group != 0 && a.group == b.group)
        return;
    Physics::SelectPairTest(a.type, b.type)(contacts, a, b);
}

// The reference order is by first index, then by second: three shapes give 0-1, 0-2, 1-2.
std::vector<Contact> AllPairs(const std::vector<CollisionShape>& shapes)
{
    std::vector<Contact> contacts;
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j)
            TestPair(contacts, shapes[i], shapes[j]);
    return contacts;
}

// The pairs are used just as they arrive, with no sorting here, so the order FindTouchingPairs
// returns is itself under test.
std::vector<Contact> Candidates(const std::vector<CollisionShape>& shapes)
{
    std::vector<uint64_t> pairs;
    Physics::SweepScratch scratch;
    Physics::FindTouchingPairs(shapes, pairs, scratch);
    std::vector<Contact> contacts;
    // A pair packs two indices, the first shape in the high 32 bits and the second in the low
    // ones: 0x0000000200000005 means shapes 2 and 5.
    for (uint64_t pair : pairs)
        TestPair(contacts, shapes[pair >> 32], shapes[pair & 0xFFFFFFFFu]);
    return contacts;
}

// Unlike ==, this accepts a NaN against a NaN of the same bits and tells 0.0 from -0.0.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The sweep's contacts against the all-pairs loop's, in order and bit for bit; their count.
size_t ExpectSameContacts(const std::vector<CollisionShape>& shapes, int trial)
{
    std::vector<Contact> expected = AllPairs(shapes);
    std::vector<Contact> actual = Candidates(shapes);
    EXPECT_EQ(actual.size(), expected.size()) << "trial " << trial;
    // A count mismatch above does not stop the function, so the loop is bounded by the shorter
    // list.
    for (size_t c = 0; c < std::min(expected.size(), actual.size()); ++c)
    {
        EXPECT_TRUE(actual[c].colliderA == expected[c].colliderA &&
                    actual[c].colliderB == expected[c].colliderB &&
                    SameBits(actual[c].point.x, expected[c].point.x) &&
                    SameBits(actual[c].point.y, expected[c].point.y) &&
                    SameBits(actual[c].penetration, expected[c].penetration))
            << "trial " << trial << " contact " << c;
        // One missing contact shifts all that follow, so the first mismatch is enough. HasFailure
        // also sees earlier failures of the test, a count mismatch included; the loop then ends
        // after contact 0.
        if (::testing::Test::HasFailure())
            break;
    }
    return expected.size();
}

// Random scenes, dense and sparse, with the awkward values a script or an overflow can leave: equal
// positions, touching circles, zero, negative, tiny, huge and non-finite radii and positions.
TEST(BroadPhase, SameContactsInTheSameOrderAsAllPairs)
{
    // The fixed seed repeats the same scenes on each run with the same standard library.
    std::mt19937 random(12345);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto uniform = [&random](float low, float high)
    { return std::uniform_real_distribution<float>(low, high)(random); };
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    size_t totalContacts = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        // From 0 to 59 shapes, so empty and single-shape scenes occur too.
        const int count = pick(60);
        // A third of the trials are dense, a third sparser, and a third so small that squared
        // distances, around 1e-40, fall below the normal float range. The radii shrink by the same
        // factor there, so that shapes can still miss each other.
        const float extent = trial % 3 == 0 ? 2.0f : (trial % 3 == 1 ? 10.0f : 1e-20f);
        std::vector<CollisionShape> shapes;
        for (int k = 0; k < count; ++k)
        {
            CollisionShape shape{};
            shape.collider = Handle(static_cast<uint32_t>(k), 1);
            shape.position = {uniform(-extent, extent), uniform(-extent, extent)};
            shape.radius = uniform(0.0f, 1.0f) * (trial % 3 == 2 ? 1e-20f : 1.0f);
            shape.type = pick(8) == 0 ? Components::ColliderType::AABB : Components::ColliderType::Circle;
            shape.group = static_cast<uint16_t>(pick(3));
            // Twelve of the forty values spoil a shape; the other 28 leave it ordinary.
            switch (pick(40))
            {
            case 0:
                // The first shape has no earlier one to copy, and pick(0) would ask for an empty
                // range.
                shape.position = k > 0 ? shapes[pick(k)].position : shape.position;
                break;
            case 1:
                // One unit apart, two circles of radius 0.5 just touch, the borderline between a
                // contact and none.
                shape.position = k > 0 ? shapes[pick(k)].position + vec2{1.0f, 0.0f} : shape.position;
                shape.radius = 0.5f;
                break;
            case 2:
                shape.radius = 0.0f;
                break;
            case 3:
                shape.radius = -uniform(0.0f, 3.0f);
                break;
            case 4:
                shape.radius = nan;
                break;
            case 5:
                shape.position.x = nan;
                break;
            case 6:
                shape.position.y = inf;
                break;
            case 7:
                shape.position.x = -inf;
                break;
            case 8:
                // Squared this is 1e40, past the float maximum of about 3.4e38; the next case, at
                // 9e38, is only just past it.
                shape.radius = 1e20f;
                break;
            case 9:
                shape.radius = 3e19f;
                break;
            case 10:
                shape.position.x = 1e30f;
                break;
            case 11:
                shape.position.y = -1e30f;
                break;
            default:
                break;
            }
            shapes.push_back(shape);
        }
        ASSERT_NO_FATAL_FAILURE(totalContacts += ExpectSameContacts(shapes, trial));
    }
    // Two empty lists would agree as well; this asks for more than three contacts per trial on
    // average.
    EXPECT_GT(totalContacts, 10000u) << "the scenes have contacts to compare";
}

// Scenes of the benchmark's kind, one circle per four square units, at sizes where the strips hold many
// circles each; one in a long thin band, where the strips grow to cover it.
TEST(BroadPhase, LargeScenesLikeAllPairs)
{
    std::mt19937 random(777);
    auto uniform = [&random](float low, float high)
    { return std::uniform_real_distribution<float>(low, high)(random); };
    int trial = 0;
    for (int count : {500, 2000, 3000})
    {
        // A square of side 2 * half has an area of 4 * count: 500 circles get about 44.7 by 44.7,
        // or 2000 square units.
        const float half = std::sqrt(static_cast<float>(count));
        // With 3000 circles half * half is the count again, so width is 30 and positions span 60
        // by 100.
        const float width = count == 3000 ? half * half * 0.01f : half;
        const float height = count == 3000 ? 50.0f : half;
        std::vector<CollisionShape> shapes;
        for (int k = 0; k < count; ++k)
        {
            CollisionShape shape{};
            shape.collider = Handle(static_cast<uint32_t>(k), 1);
            shape.position = {uniform(-width, width), uniform(-height, height)};
            // A few larger circles keep the radii from being uniform.
            shape.radius = k % 97 == 0 ? 1.5f : 0.5f;
            shape.type = Components::ColliderType::Circle;
            // Every fifth circle is in group 2 and ignores the others of that group, but still
            // meets those of group 0.
            shape.group = static_cast<uint16_t>(k % 5 == 0 ? 2 : 0);
            shapes.push_back(shape);
        }
        size_t contacts = 0;
        ASSERT_NO_FATAL_FAILURE(contacts = ExpectSameContacts(shapes, trial++));
        EXPECT_GT(contacts, static_cast<size_t>(count) / 4) << count;
    }
}

// Whole updates with and without the sweep, frame by frame, in two spaces holding the same scene.
TEST_F(PhysicsWorldBroadPhase, StepsLikeAllPairs)
{
    Space* spaces[2] = {root().CreateChildSpace(), root().CreateChildSpace()};
    for (Space* space : spaces)
    {
        space->levelPath = "Levels/Golden.lvl";
        ASSERT_TRUE(space->LoadLevel(game));
    }
    ASSERT_EQ(Run("Physics:SetGravity(0.5, -9.8)"), "");
    for (int step = 0; step < 300; ++step)
    {
        for (int s = 0; s < 2; ++s)
        {
            // The flag belongs to the one physics system both spaces share, so it is set before
            // each update: space 0 uses the sweep, space 1 does not.
            game.physics.broadPhase = s == 0;
            game.physics.Update(game, *spaces[s], 1.0 / 60.0, 0.0, 0.0);
        }
        auto& first = spaces[0]->GetStore<Components::RigidBodyComponent>();
        auto& second = spaces[1]->GetStore<Components::RigidBodyComponent>();
        ASSERT_EQ(first.Count(), second.Count());
        // Bodies are matched by their index in the store, which relies on both spaces having
        // loaded the same level.
        for (uint32_t i = 0; i < first.Count(); ++i)
        {
            // Stops at the first differing frame, since later frames build on its velocities.
            ASSERT_TRUE(SameBits(first[i].velocity.x, second[i].velocity.x) &&
                        SameBits(first[i].velocity.y, second[i].velocity.y))
                << "frame " << step << " body " << i;
        }
    }
    game.physics.broadPhase = true;
}
} // namespace
