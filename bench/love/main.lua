-- The drawing benchmark's scene: QS_COUNT squares (QS_MODE=squares, rotated filled rectangles) or sprites
-- (QS_MODE=sprites, a 32 by 32 image) of 32 by 32 pixels at random places, turns and colours, drawn every
-- frame; prints the median frame time in milliseconds over at least 2 seconds and 5 frames, then quits.
local count = tonumber(os.getenv("QS_COUNT") or "1000")
local mode = os.getenv("QS_MODE") or "squares"
local items = {}
local image

local function makeImage()
    local data = love.image.newImageData(32, 32)
    for i = 0, 32 * 32 - 1 do
        local x, y = i % 32, math.floor(i / 32)
        local alpha = ((x + y) % 5 == 0) and 0 or 1
        data:setPixel(x, y, ((i * 7) % 256) / 255, (math.floor(i / 4) % 256) / 255, 200 / 255, alpha)
    end
    return love.graphics.newImage(data)
end

function love.load()
    local random = love.math.newRandomGenerator(1)
    for i = 1, count do
        items[i] = {
            x = random:random() * 1224 + 28, y = random:random() * 684 + 18, r = random:random() * 6.28,
            red = random:random(), green = random:random(), blue = random:random(),
        }
    end
    image = makeImage()
end

function love.draw()
    local g = love.graphics
    if mode == "sprites" then
        for i = 1, count do
            local s = items[i]
            g.setColor(s.red, s.green, s.blue, 1)
            g.draw(image, s.x, s.y, s.r, 1, 1, 16, 16)
        end
    else
        for i = 1, count do
            local s = items[i]
            g.setColor(s.red, s.green, s.blue, 1)
            g.push()
            g.translate(s.x, s.y)
            g.rotate(s.r)
            g.rectangle("fill", -16, -16, 32, 32)
            g.pop()
        end
    end
end

-- The default loop sleeps a millisecond each frame; this one does not.
function love.run()
    love.load()
    local start, last, times
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then
                return 0
            end
        end
        love.graphics.origin()
        love.graphics.clear(0.875, 0.875, 0.875, 1)
        love.draw()
        love.graphics.present()
        local now = love.timer.getTime()
        if start == nil then
            start, last, times = now, now, {} -- the first frame warms up
        else
            times[#times + 1] = 1000 * (now - last)
            last = now
            if now - start >= 2 and #times >= 5 then
                table.sort(times)
                print(string.format("frame_ms %.3f", times[math.floor(#times / 2) + 1]))
                io.stdout:flush()
                return 0
            end
        end
    end
end
