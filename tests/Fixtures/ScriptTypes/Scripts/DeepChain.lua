-- A chain of 200,000 objects, each new one made the parent of the last, then everything that walks
-- it. Records "case=values".
local depth = 200000
local bottom = Space:CreateObject({ Name = "Bottom", Transform = { Position = { 1, 0 } } })
local top = bottom
for i = 2, depth do
    local object = Space:CreateObject({ Transform = { Position = { 1, 0 } } })
    top:SetParent(object, true)
    top = object
end
top.Name = "Top"
top.Transform:SetRotation(math.pi / 2)

local t = bottom.Transform
Record(string.format("bottom world=%.4f,%.4f,%.4f", t:GetWorldPosition(), select(2, t:GetWorldPosition()),
    t:GetWorldRotation()))
t:SetWorldPosition(0, 0)
t:SetWorldRotation(1)
local x, y = t:GetWorldPosition()
Record(string.format("round trip=%s,%s,%s", math.abs(x) < 0.1, math.abs(y) < 0.1,
    math.abs(t:GetWorldRotation() - 1) < 1e-6))

-- Joining the chain at its bottom keeps the world placement.
local leaf = Space:CreateObject({ Name = "Leaf", Transform = { Position = { 3, 4 }, Rotation = 0.5 } })
leaf:SetParent(bottom)
Record(string.format("leaf world=%.4f,%.4f,%.4f", leaf.Transform:GetWorldPosition(),
    select(2, leaf.Transform:GetWorldPosition()), leaf.Transform:GetWorldRotation()))
leaf:ClearParent()
Record(string.format("leaf cleared=%.4f,%.4f,%.4f", leaf.Transform:GetPosition(),
    select(2, leaf.Transform:GetPosition()), leaf.Transform:GetRotation()))
leaf:SetParent(bottom, true)

local _, message = pcall(function() top.Transform:SetParent(leaf) end)
Record("descendant refused=" .. tostring(message:find("Cannot set a transform's parent to a descendant") ~= nil))
Record("children=" .. #top.Transform:GetChildren() .. "," .. #top:GetChildren() .. "," ..
    #leaf.Transform:GetChildren())
Record("objects=" .. #Space:AllObjects())
top:Destroy()
wait(0)
Record("after destroy=" .. #Space:AllObjects())
