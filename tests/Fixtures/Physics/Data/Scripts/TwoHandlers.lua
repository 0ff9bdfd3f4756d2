-- Two handlers on this object's collider; the test connects and disconnects them through the script.
function First(me, other)
    Record("first " .. me.Name .. ">" .. other.Name)
end

function Second(me, other)
    Record("second " .. me.Name .. ">" .. other.Name)
end

GameObject.Collider:ConnectCollision(First)
GameObject.Collider:ConnectCollision(Second)
-- Connecting the same function again replaces its entry.
GameObject.Collider:ConnectCollision(First)
