/*
 * Tests ray queries as scripts see them, by building a fixed set of circles and one box in the
 * root space and comparing formatted hit lists. The fixture's constructor creates the objects and
 * the Lua helper Hits, which turns the results of a raycast into one string. The tests then
 * evaluate Lua expressions against that scene, or run a script from a child space. The lanes lie
 * 10 apart, so a ray along one lane cannot meet the circles of another.
 */
#include "Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Rays cast from scripts through the global Physics table against the circles of the root space, laid
// out in lanes along the x axis.
class RaycastWorld : public PhysicsTests::PhysicsWorld
{
protected:
    // Creation order matters here: Far is made before Near, so a list that starts with Near proves
    // sorting by distance, while TwinA before TwinB settles the order of equal distances.
    RaycastWorld()
    {
        const char* objects[] = {
            // Lane 0: one circle around the origin, one behind it.
            "{Name = 'Inside', Transform = {Position = {0.2, 0}}, Collider = {}}",
            "{Name = 'Behind', Transform = {Position = {-3, 0}}, Collider = {}}",
            // Lane 10: two in a row and one beyond a ray of length 10.
            "{Name = 'Far', Transform = {Position = {6, 10}}, Collider = {}}",
            "{Name = 'Near', Transform = {Position = {3, 10}}, Collider = {}}",
            "{Name = 'Beyond', Transform = {Position = {10.6, 10}}, Collider = {}}",
            // Lane 20: beside the ray, a ghost, and a grouped one (group 3 is set below).
            "{Name = 'Beside', Transform = {Position = {5, 21}}, Collider = {}}",
            "{Name = 'Ghost', Transform = {Position = {8, 20}}, Collider = {Ghost = true}}",
            "{Name = 'Grouped', Transform = {Position = {4, 20}}, Collider = {}}",
            // Lane 30: a box.
            "{Name = 'Box', Transform = {Position = {5, 30}}, Collider = {Type = 'AABB', Size = {4, 4}}}",
            // Lane 40: two circles at one place.
            "{Name = 'TwinA', Transform = {Position = {5, 40}}, Collider = {}}",
            "{Name = 'TwinB', Transform = {Position = {5, 40}}, Collider = {}}",
            // Lane 50: one circle for rays of any length.
            "{Name = 'Long', Transform = {Position = {15, 50}}, Collider = {}}",
        };
        for (const char* table : objects)
            Make("made", table);
        // The group is set through the script call once the object exists, and the object is
        // looked up by name because the global `made` holds only the last one created.
        EXPECT_EQ(Run("MainSpace:FindFirstObject('Grouped').Collider:SetCollisionGroup(3)"), "");
        // Every hit as "Name@distance(x,y)", space separated.
        EXPECT_EQ(Run(R"lua(function Hits(...)
            local out = {}
            for _, hit in ipairs({ Physics:Raycast(...) }) do
                out[#out + 1] = string.format("%s@%.2f(%.2f,%.2f)", hit.Object.Name, hit.Distance, hit.Hit[1], hit.Hit[2])
            end
            return table.concat(out, " ")
        end)lua"),
                  "");
    }
};

TEST_F(RaycastWorld, Rays)
{
    // The third and fourth arguments are the ray's vector, and its length is its reach: Beyond
    // starts at 10.6 - 0.5 = 10.1, so 10 misses it and 10.2 finds it. A ray starting inside a
    // circle hits at distance 0, at its own origin. The optional group leaves out circles of that
    // group, compared by the low 16 bits (65539 = 65536 + 3), and 0 leaves out none. The huge
    // lengths check that distances stay right even where the squared length, such as 1e20 squared,
    // exceeds the float range.
    ExpectCases({
        {"return Hits(0, 0, 10, 0)", "Inside@0.00(0.00,0.00)"},
        {"return Hits(-10, 0, 5, 0)", ""},
        {"return Hits(-10, 0, 10, 0)", "Behind@6.50(-3.50,0.00) Inside@9.70(-0.30,0.00)"},
        {"return Hits(0, 10, 10, 0)", "Near@2.50(2.50,10.00) Far@5.50(5.50,10.00)"},
        {"return Hits(0, 10, 10.2, 0)",
         "Near@2.50(2.50,10.00) Far@5.50(5.50,10.00) Beyond@10.10(10.10,10.00)"},
        {"return Hits(6, 10, -10, 0)", "Far@0.00(6.00,10.00) Near@2.50(3.50,10.00)"},
        {"return Hits(0, 20, 10, 0)", "Grouped@3.50(3.50,20.00) Ghost@7.50(7.50,20.00)"},
        {"return Hits(0, 20, 10, 0, 3)", "Ghost@7.50(7.50,20.00)"},
        {"return Hits(0, 20, 10, 0, 0)", "Grouped@3.50(3.50,20.00) Ghost@7.50(7.50,20.00)"},
        {"return Hits(0, 20, 10, 0, 65539)", "Ghost@7.50(7.50,20.00)"},
        {"return Hits(0, 30, 10, 0)", ""},
        {"return Hits(0, 40, 10, 0)", "TwinA@4.50(4.50,40.00) TwinB@4.50(4.50,40.00)"},
        {"return Hits(10, 40, -10, 0)", "TwinA@4.50(5.50,40.00) TwinB@4.50(5.50,40.00)"},
        {"return select('#', Physics:Raycast(0, 50, 10, 0))", "0"},
        {"return Hits(0, 50, 5e17, 0)", "Long@14.50(14.50,50.00)"},
        {"return Hits(0, 50, 1e18, 0)", "Long@14.50(14.50,50.00)"},
        {"return Hits(0, 50, 3e38, 0)", "Long@14.50(14.50,50.00)"},
        {"return Hits(30, 50, -1e20, 0)", "Long@14.50(15.50,50.00)"},
        {"return Hits(0, 50, 1e18, 1e18)", ""},
        {"return Hits(0, 50, -1e18, 0)", ""},
        {"return (Physics:Raycast(0, 10, 10, 0)).Object.Name", "Near"},
        {"return #{ Physics:Raycast(0, 10, 10, 0) }", "2"},
        {"return Game.Physics == Physics", "true"},
        {"return Physics:Raycast(0, 0, 'x', 0)",
         "error: bad argument #3 to 'Raycast' (number expected, got string)"},
        {"return Physics:Raycast(0, 0, 1, 0, 1.5)", "error: number has no integer representation"},
    });
}

TEST_F(RaycastWorld, AChildSpaceScriptQueriesTheRootSpace)
{
    Space* level = root().CreateChildSpace();
    // Lies on the path of a ray along lane 0 but in the child space, so its name would appear in
    // the record if the query used the calling script's space.
    Make("own", "{Name = 'ChildCircle', Transform = {Position = {2, 0}}, Collider = {}}", level);
    Scripted("runner", "{Name = 'Runner'}", "Scripts/ChildRay.lua", level);
    Frame(0.0);
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"child sees Behind,Inside"}));
}

TEST_F(RaycastWorld, GravityAndDragThroughTheTable)
{
    // The cases run in order and share state. NaN and infinity are ignored without an error, so
    // the getters still return the values set earlier, while a missing argument raises one. The
    // numbers chosen are exact in binary and print back unchanged.
    ExpectCases({
        {"Physics:SetGravity(1.5, -9.75) return Physics:GetGravity()", "1.5,-9.75"},
        {"return Physics:GetDrag()", "0.03125"},
        {"Physics:SetDrag(0.25) return Physics:GetDrag()", "0.25"},
        {"Physics:SetGravity(0 / 0, 1) return Physics:GetGravity()", "1.5,-9.75"},
        {"Physics:SetDrag(math.huge) return Physics:GetDrag()", "0.25"},
        {"Physics:SetGravity(1)", "error: bad argument #2 to 'SetGravity' (number expected, got no value)"},
        {"return Physics.GetDrag()", "0.25"},
    });
    // Confirms on the C++ side that neither the ignored NaN call nor the failed one-argument call
    // changed either component.
    EXPECT_EQ(game.physics.gravity, (vec2{1.5f, -9.75f}));
}
} // namespace
