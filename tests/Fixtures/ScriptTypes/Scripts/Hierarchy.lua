-- Placement through a chain of the space's objects, found by name. Records "case=x,y,rotation".
local function show(name, x, y, r)
    Record(string.format("%s=%.4f,%.4f,%.4f", name, x, y, r))
end
local function world(t)
    local x, y = t:GetWorldPosition()
    return x, y, t:GetWorldRotation()
end

local top, middle, bottom = Space.Top.Transform, Space.Middle.Transform, Space.Bottom.Transform

top:SetPosition(10, 0)
top:SetRotation(math.pi / 2)
middle:SetPosition(1, 0)
middle:SetParent(top, true)
show("turned parent", world(middle))

-- Three levels: bottom under middle under top.
bottom:SetPosition(0, 2)
bottom:SetRotation(0.25)
bottom:SetParent(Space.Middle, true)
show("depth 3", world(bottom))

bottom:SetWorldPosition(-3, 4)
bottom:SetWorldRotation(1)
show("round trip at depth 3", world(bottom))

-- Moving the top moves the whole chain with it.
top:SetPosition(0, 0)
show("top moved", world(bottom))

-- Re-parenting to the top keeping the world placement, then back keeping the local values.
bottom:SetParent(nil)
show("cleared, world kept", world(bottom))
local lx, ly = bottom:GetLocalPosition()
show("cleared, local", lx, ly, bottom:GetLocalRotation())
bottom:SetParent(middle, true)
lx, ly = bottom:GetLocalPosition()
show("local kept", lx, ly, bottom:GetLocalRotation())
show("local kept, world", world(bottom))
bottom:SetParent(top)
show("world kept", world(bottom))
