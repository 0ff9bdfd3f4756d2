-- Turns this object's Transform at a steady rate; its children turn with it.
print("Spin.lua started on " .. GameObject.Name)
local speed = 1.5 -- radians per second
local angle = 0
while true do
    local dt = wait()
    angle = angle + speed * dt
    GameObject.Transform:SetRotation(angle)
end
