-- Watches the collider of the object named Wall.
function Seen(me, other)
    Record("watcher " .. me.Name .. ">" .. other.Name)
end

Space:FindFirstObject("Wall").Collider:ConnectCollision(Seen)
