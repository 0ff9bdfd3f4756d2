#include "Physics/PhysicsWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using PhysicsTests::PhysicsWorld;
using TestSupport::LogCapture;

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Finite values that used to turn a body into NaN or make one circle touch the whole space. Each case
// builds a subject in the root space, 900 units from a far body; a twin of the far body in a space of
// its own shows what the far body does untouched. The subject must stay finite, never be reversed by
// drag, and leave the far body exactly as its twin: no contact, the same bits, and rays still find it
// alone.
TEST_F(PhysicsWorld, RunawayValuesStayWithTheirSubject)
{
    struct Case
    {
        const char* name;
        const char* setup;   // gravity and drag, run first
        const char* subject; // builds `subject` (and its helpers) with Build
        const char* holds;   // a Lua expression that must be true once it is built
        double frameTime;
        int frames;
        size_t warnings; // "Physics" warnings over the frames
    };
    const Case cases[] = {
        {"fast body under the default drag", "",
         "subject = Build({RigidBody = {Velocity = {5000, 0}}, Collider = {}})", "true", 1.0 / 60.0, 10, 0},
        {"one slow frame", "", "subject = Build({RigidBody = {Velocity = {100, 0}}, Collider = {}})", "true",
         1.0, 3, 0},
        {"mass 1e-30 under gravity", "Physics:SetGravity(0, -9.8)",
         "subject = Build({RigidBody = {Mass = 1e-30}, Collider = {}})", "true", 1.0 / 60.0, 10, 0},
        {"velocity 1e38", "", "subject = Build({RigidBody = {Velocity = {1e38, 0}}, Collider = {}})", "true",
         1.0 / 60.0, 10, 0},
        {"drag 1e38", "Physics:SetDrag(1e38)",
         "subject = Build({RigidBody = {Velocity = {1, 1}}, Collider = {}})", "true", 1.0 / 60.0, 10, 0},
        {"gravity 1e38 on mass 1e-30 without drag", "Physics:SetGravity(0, 1e38)",
         "subject = Build({RigidBody = {Mass = 1e-30, IgnoreDrag = true}, Collider = {}})", "true",
         1.0 / 60.0, 10, 1},
        {"position at the edge of the float range", "",
         "subject = Build({Transform = {Position = {3e38, 0}}, RigidBody = {Velocity = {1e38, 0}, IgnoreDrag "
         "= "
         "true}, Collider = {}})",
         "true", 1.0, 5, 1},
        {"circle of infinite radius", "",
         "subject = Build({Transform = {Scale = {3e38, 3e38}}, RigidBody = {}, Collider = {}})",
         "subject.Collider:GetRadius() == math.huge", 1.0 / 60.0, 5, 0},
        {"circle at a NaN world position", "",
         "local a = Build({Transform = {Position = {0, 3e38}}}) "
         "local b = Build({Transform = {Position = {0, 3e38}, Rotation = math.pi / 4}}) b:SetParent(a, true) "
         "subject = Build({Transform = {Position = {-3e38, -3e38}}, RigidBody = {}, Collider = {}}) "
         "subject:SetParent(b, true)",
         "select(2, subject.Transform:GetWorldPosition()) ~= select(2, subject.Transform:GetWorldPosition())",
         1.0 / 60.0, 5, 0},
    };
    const std::string farBody =
        "{Name = 'Far', Transform = {Position = {900, 0}}, RigidBody = {Velocity = {1, 0.5}}, Collider = {}}";
    ASSERT_EQ(Run(R"lua(
        function Build(table)
            local object = MainSpace:CreateObject(table)
            Made[#Made + 1] = object
            return object
        end
        -- The names of the hits of a ray along x through the far body.
        function FarHits()
            local x, y = Far.Transform:GetWorldPosition()
            local names = {}
            for _, hit in ipairs({ Physics:Raycast(x - 20, y, 40, 0) }) do
                names[#names + 1] = hit.Object.Name
            end
            return table.concat(names, ",")
        end)lua"),
              "");
    Space* alone = root().CreateChildSpace();
    for (const Case& c : cases)
    {
        ASSERT_EQ(Run("Physics:SetGravity(0, 0) Physics:SetDrag(0.03125) Made = {}"), "");
        ASSERT_EQ(Run(c.setup), "") << c.name;
        GameObjectHandle far = Scripted("Far", farBody, "Scripts/Touch.lua");
        GameObjectHandle twin = Make("twin", farBody, alone);
        ASSERT_EQ(Run(c.subject), "") << c.name;
        ASSERT_EQ(Eval(std::string("return ") + c.holds), "true") << c.name;
        lua_getglobal(L, "subject");
        GameObjectHandle subject = GameObject::CheckLua(L, -1);
        lua_pop(L, 1);
        Frame(0.0); // the far body's script connects its handler
        TakeRecords();
        const vec2 start = Body(subject)->velocity;

        LogCapture log;
        for (int step = 1; step <= c.frames; ++step)
        {
            Frame(c.frameTime);
            const vec2 v = Body(subject)->velocity;
            const Components::TransformComponent& placement = TransformOf(subject);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(placement.position[0]) &&
                        std::isfinite(placement.position[1]))
                << c.name << ", step " << step << ": velocity " << v.x << ", " << v.y;
            EXPECT_GE(v.x * start.x + v.y * start.y, 0.0f) << c.name << ", step " << step << ": reversed";
        }
        EXPECT_EQ(log.Count("Physics", Debug::Level::Warning, ""), c.warnings) << c.name;

        EXPECT_TRUE(TakeRecords().empty()) << c.name << ": the far body had a contact";
        const Components::RigidBodyComponent& body = *Body(far);
        const Components::RigidBodyComponent& alike = *Body(twin);
        EXPECT_TRUE(SameBits(body.velocity.x, alike.velocity.x) &&
                    SameBits(body.velocity.y, alike.velocity.y) &&
                    SameBits(TransformOf(far).position[0], TransformOf(twin).position[0]) &&
                    SameBits(TransformOf(far).position[1], TransformOf(twin).position[1]))
            << c.name << ": the far body moves at " << body.velocity.x << ", " << body.velocity.y;
        EXPECT_EQ(Eval("return FarHits()"), "Far") << c.name;

        ASSERT_EQ(Run("for _, object in ipairs(Made) do object:Destroy() end"), "");
        far.Get().Destroy();
        twin.Get().Destroy();
        Frame(0.0);
    }
}
} // namespace
