-- A rock: turns slowly and wraps around the field. Big rocks (the Big variable) split when shot.
local Field = dofile("Scripts/Field.lua")
local spin = (math.random() - 0.5) * 1.6
local angle = math.random() * 6.28
local margin = Big and 1.6 or 0.9
while true do
    angle = angle + spin * wait()
    GameObject.Transform:SetRotation(angle)
    Field.Wrap(GameObject.Transform, margin)
end
