-- The physics benchmark's scene in LÖVE's physics (Box2D): QS_COUNT dynamic circle bodies of radius 0.5
-- and mass 1 (one per four square units, at random places in a square of side 2 sqrt(count), random
-- velocities of up to 2 per axis, restitution 1, no friction, no gravity), stepped at 1/60 s. Prints
-- the median time of one world update over the first 60 steps in milliseconds, then quits.
local count = tonumber(os.getenv("QS_COUNT") or "1000")
local steps = 60

function love.run()
    love.physics.setMeter(1)
    local world = love.physics.newWorld(0, 0, true)
    local random = love.math.newRandomGenerator(1)
    local half = math.sqrt(count)
    local shape = love.physics.newCircleShape(0.5)
    for _ = 1, count do
        local body = love.physics.newBody(world, random:random() * 2 * half - half,
            random:random() * 2 * half - half, "dynamic")
        local fixture = love.physics.newFixture(body, shape, 1)
        fixture:setRestitution(1)
        fixture:setFriction(0)
        body:setMass(1)
        body:setLinearVelocity(random:random() * 4 - 2, random:random() * 4 - 2)
    end
    local times = {}
    for i = 1, steps do
        local start = love.timer.getTime()
        world:update(1 / 60)
        times[i] = 1000 * (love.timer.getTime() - start)
    end
    table.sort(times)
    print(string.format("step_ms %.3f", times[math.floor(#times / 2) + 1]))
    io.stdout:flush()
    return function() return 0 end
end
