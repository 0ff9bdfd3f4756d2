-- Grows and shrinks this object's Transform.
print("Pulse.lua started on " .. GameObject.Name)
local time = 0
while true do
    time = time + wait()
    local size = 3 + math.sin(time * 2)
    GameObject.Transform:SetScale(size, size)
end
