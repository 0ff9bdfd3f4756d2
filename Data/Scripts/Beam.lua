-- A beam that fades out quickly, then goes.
local life, time = 0.25, 0
while time < life do
    time = time + wait()
    GameObject.Sprite:SetColour(1, 1, 1, math.max(0, 1 - time / life))
end
GameObject:Destroy()
