-- The player's ship: arrow keys or WASD turn and thrust; Space fires the beam ahead, a left click fires
-- it at the pointer. A rock touching the ship ends the run.
local Field = dofile("Scripts/Field.lua")
local director = Space.Director.Script
local turnRate, thrust, maxSpeed, reach = 3.8, 16, 11, 45
local angle = math.pi / 2
local held = {}
local thrusting = false
local cooldown = 0
local dead = false

local function ShowBeam(x, y, ex, ey)
    local dx, dy = ex - x, ey - y
    local length = math.sqrt(dx * dx + dy * dy)
    Space:CreateObject({
        "Archetypes/Beam.arch",
        Override = {
            Transform = { Position = { (x + ex) / 2, (y + ey) / 2, 4 }, Rotation = math.atan(dy, dx),
                          Scale = { length, 0.35 } },
        },
    })
end

-- Fires along (dx, dy): the first rock on the line breaks.
local function Fire(dx, dy)
    if dead or cooldown > 0 or director.over then
        return
    end
    cooldown = 0.2
    local x, y = GameObject.Transform:GetWorldPosition()
    local length = math.sqrt(dx * dx + dy * dy)
    if length < 0.001 then
        dx, dy, length = math.cos(angle), math.sin(angle), 1
    end
    dx, dy = dx / length, dy / length
    local ex, ey = x + dx * reach, y + dy * reach
    -- The ship's own collision group is left out.
    local hit = Physics:Raycast(x, y, dx * reach, dy * reach, 1)
    if hit ~= nil then
        ex, ey = hit.Hit[1], hit.Hit[2]
        director.Shatter(hit.Object)
    end
    GameObject.Audio:Play()
    ShowBeam(x + dx * 0.6, y + dy * 0.6, ex, ey)
end

Input.ConnectKeyDown(function(key)
    held[key] = true
    if key == " " then
        Fire(math.cos(angle), math.sin(angle))
    end
end)

Input.ConnectKeyUp(function(key)
    held[key] = nil
end)

Input.ConnectMouseDown(function(x, y, button)
    if button == 1 then
        local sx, sy = GameObject.Transform:GetWorldPosition()
        Fire(x - sx, y - sy)
    end
end)

-- A handler's first outer name must be its environment, so it reads a global first.
GameObject.Collider:ConnectCollision(function(self, other, x, y)
    local name = tostring(other.Name)
    if dead or (name ~= "Rock" and name ~= "BigRock") then
        return
    end
    dead = true
    local sx, sy = GameObject.Transform:GetWorldPosition()
    director.GameOver(sx, sy)
    GameObject:Destroy()
end)

-- The thruster flickers between two frames while it burns.
Spawn(function()
    local frame = 1
    while true do
        wait(0.05)
        if thrusting then
            frame = frame == 2 and 3 or 2
        else
            frame = 1
        end
        GameObject.Sprite:SetFrame(frame)
    end
end)

while true do
    local dt = wait()
    if cooldown > 0 then
        cooldown = cooldown - dt
    end
    local turn = 0
    if held["%"] or held["A"] then
        turn = turn + 1
    end
    if held["'"] or held["D"] then
        turn = turn - 1
    end
    angle = angle + turn * turnRate * dt
    GameObject.Transform:SetRotation(angle)

    local body = GameObject.RigidBody
    thrusting = (held["&"] or held["W"]) and not dead
    if thrusting then
        body:ApplyForce(math.cos(angle) * thrust * dt, math.sin(angle) * thrust * dt)
    end
    local vx, vy = body:GetVelocity()
    if held["("] or held["S"] then
        local keep = math.max(0, 1 - 2.5 * dt)
        vx, vy = vx * keep, vy * keep
    end
    local speed = math.sqrt(vx * vx + vy * vy)
    if speed > maxSpeed then
        vx, vy = vx / speed * maxSpeed, vy / speed * maxSpeed
    end
    body:SetVelocity(vx, vy)
    Field.Wrap(GameObject.Transform, 0.7)
end
