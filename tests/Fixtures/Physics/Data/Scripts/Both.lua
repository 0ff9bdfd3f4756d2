-- One handler of this script connected on the colliders of A and B.
function Both(me, other)
    Record("both " .. me.Name .. ">" .. other.Name)
end

Space:FindFirstObject("A").Collider:ConnectCollision(Both)
Space:FindFirstObject("B").Collider:ConnectCollision(Both)
