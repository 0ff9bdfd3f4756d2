-- Its spawn adds colliders before starting the handler, so the Collider store grows (and moves every
-- record) in the middle of the physics system's dispatch.
local realSpawn = Spawn
Spawn = function(f, ...)
    for i = 1, 40 do
        Space:CreateObject({ Name = "Grown", Transform = { Position = { 100 + i * 3, 100 } }, Collider = {} })
    end
    realSpawn(f, ...)
end

function Grew(me, other, x, y)
    Record("grew " .. me.Name .. ">" .. other.Name)
end

GameObject.Collider:ConnectCollision(Grew)
