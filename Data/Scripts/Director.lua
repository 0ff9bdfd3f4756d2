-- Runs a game: the HUD space, the rock spawner, the score, pause, restart and the end of the run.
-- The HUD and the ship read `score` and `over` through this object's Script.
local Field = dofile("Scripts/Field.lua")
print("Play level started")
Physics:SetGravity(0, 0)
Physics:SetDrag(0.04)

score = 0
over = false
wave = 1

Space:DestroyAllChildSpaces()
-- Drawn after the play space, so over it.
Space:CreateChildSpace("Levels/Hud.lvl"):SetPriority(-1)
GameObject.Music.Audio:Play(true, false, true)
GameObject.Go.Audio:Play()

local function SavedBest()
    local best = os.SaveFile.best
    return type(best) == "number" and best or 0
end

-- A burst of sparks flying out in every direction, their colours between `low` and `high` (r, g, b).
local function Burst(x, y, count, low, high)
    local sparks = Space:CreateObject({ "Archetypes/Sparks.arch", Override = { Transform = { Position = { x, y } } } })
    local fx = sparks.Particle
    fx:SetEmitter("Once", count)
    -- Angle, speed, red, green, blue, alpha, life, rotation and size: the lowest, then the highest.
    fx:SetInitializer("Random", -math.pi, 1, low[1], low[2], low[3], 0.8, 0.3, 0, 0.25,
                      math.pi, 9, high[1], high[2], high[3], 1, 0.8, 0, 0.5)
end

-- Pale stone for a rock, fire for the ship.
local RockDust = { { 0.8, 0.7, 0.55 }, { 0.95, 0.85, 0.7 } }
local ShipFire = { { 1.0, 0.4, 0.1 }, { 1.0, 0.75, 0.3 } }

local function CountRocks()
    return #Space:AllObjectsWithName("Rock") + 2 * #Space:AllObjectsWithName("BigRock")
end

-- A big rock at a random point just outside an edge, heading into the field.
local function SpawnRock()
    local x, y
    if math.random() < 0.5 then
        x = (math.random() < 0.5 and -1 or 1) * (Field.HalfWidth + 1.5)
        y = (math.random() * 2 - 1) * Field.HalfHeight
    else
        x = (math.random() * 2 - 1) * Field.HalfWidth
        y = (math.random() < 0.5 and -1 or 1) * (Field.HalfHeight + 1.5)
    end
    local tx, ty = (math.random() * 2 - 1) * 8, (math.random() * 2 - 1) * 5
    local dx, dy = tx - x, ty - y
    local length = math.sqrt(dx * dx + dy * dy)
    local speed = 1.5 + math.random() * 1.5 + wave * 0.25
    local rock = Space:CreateObject({ "Archetypes/BigRock.arch", Override = { Transform = { Position = { x, y } } } })
    rock.RigidBody:SetVelocity(dx / length * speed, dy / length * speed)
end

-- Rocks come faster as the run goes on.
Spawn(function()
    local interval = 4.5
    while not over do
        wait(interval)
        if not over and CountRocks() < 16 then
            SpawnRock()
        end
        wave = wave + 1
        interval = math.max(1.0, interval * 0.94)
    end
end)

-- Called by the ship's beam: the rock breaks, big ones into two small ones thrown apart.
function Shatter(rock)
    if over then
        return
    end
    local big = rock.Script.Big
    local x, y = rock.Transform:GetWorldPosition()
    local vx, vy = rock.RigidBody:GetVelocity()
    rock:Destroy()
    GameObject.Boom.Audio:Play()
    Burst(x, y, big and 120 or 60, RockDust[1], RockDust[2])
    score = score + (big and 20 or 50)
    if big then
        local speed = math.sqrt(vx * vx + vy * vy)
        local px, py = -vy, vx
        if speed < 0.01 then
            px, py, speed = 1, 0, 1
        end
        px, py = px / speed, py / speed
        for _, side in ipairs({ 1, -1 }) do
            local piece = Space:CreateObject({
                "Archetypes/Rock.arch",
                Override = { Transform = { Position = { x + side * px * 0.95, y + side * py * 0.95 } } },
            })
            piece.RigidBody:SetVelocity(vx * 1.3 + side * px * 2.5, vy * 1.3 + side * py * 2.5)
        end
    end
end

-- Called whenever a run ends, restarts or is left: a score above the saved best becomes the best.
function KeepBest()
    if score > SavedBest() then
        os.SaveFile.best = score
        print("New best: " .. score)
    end
end

-- The pause screen: the play space stands still and the music stops where it is until Resume.
local function PauseRun()
    print("Paused")
    Space:Pause()
    GameObject.Music.Audio:Pause(true)
    Space:CreateChildSpace("Levels/Pause.lvl"):SetPriority(-2)
end

-- Called by the pause screen as it goes: the music plays on from where it stopped.
function Resume()
    GameObject.Music.Audio:Pause(false)
end

local leaving = false
local function ToTitle()
    if not leaving then
        leaving = true
        print("Quit to title")
        Space:DestroyAllChildSpaces()
        Space:LoadLevel("Levels/Start.lvl")
    end
end

local function EndRun(x, y)
    print("Game over: score " .. score)
    GameObject.Boom.Audio:Play()
    GameObject.Over.Audio:Play()
    GameObject.Music.Audio:Stop()
    Burst(x, y, 400, ShipFire[1], ShipFire[2])
    KeepBest()
    wait(5)
    ToTitle()
end

-- Called by the ship when a rock reaches it.
function GameOver(x, y)
    if not over then
        over = true
        Spawn(EndRun, x, y)
    end
end

Input.ConnectClose(function()
    print("Quit game")
    Game:Quit()
end)

Input.ConnectKeyDown(function(key)
    if leaving then
        return
    end
    if key == "R" then
        print("Restart")
        leaving = true
        KeepBest()
        Space:ReloadLevel()
    elseif key == "\27" and not over then
        PauseRun()
    elseif key == "Q" and over then
        ToTitle()
    end
end)
