-- The drawing benchmark's scene: QS_COUNT squares (QS_MODE=squares, rotated filled rectangles) or sprites
-- (QS_MODE=sprites, a 32 by 32 image) of 32 by 32 pixels at random places, turns and colours, or strings
-- (QS_MODE=text, 16 bytes each, printed with an image font made from the engine's font grid QS_FONT, cells of
-- 16 by 16 pixels advancing 12 pixels as the engine's do), drawn every frame; prints the median frame time in
-- milliseconds over at least 2 seconds and 5 frames, then quits.
local count = tonumber(os.getenv("QS_COUNT") or "1000")
local mode = os.getenv("QS_MODE") or "squares"
local items = {}
local image
local font
local glyphs = ""
for b = 32, 126 do
    glyphs = glyphs .. string.char(b)
end

-- The engine's 16 by 16 grid of cells (byte 16 * row + column) as an image font: the glyphs of `glyphs` in
-- a row, each cell followed by a separator column; 8 pixels of the 32-pixel cell overlap the next glyph.
local function makeFont(path)
    local file = assert(io.open(path, "rb"))
    local grid = love.image.newImageData(love.filesystem.newFileData(file:read("*a"), "font.png"))
    file:close()
    local cell = grid:getWidth() / 16
    local strip = love.image.newImageData(#glyphs * (cell + 1) + 1, cell)
    local function separator(x)
        for y = 0, cell - 1 do
            strip:setPixel(x, y, 1, 0, 1, 1)
        end
    end
    separator(0)
    for i = 1, #glyphs do
        local b = glyphs:byte(i)
        local left = (i - 1) * (cell + 1) + 1
        strip:paste(grid, left, 0, (b % 16) * cell, math.floor(b / 16) * cell, cell, cell)
        separator(left + cell)
    end
    return love.graphics.newImageFont(strip, glyphs, -cell / 4), cell
end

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
    if mode == "text" then
        local cell
        font, cell = makeFont(os.getenv("QS_FONT"))
        for i = 1, count do
            local s = items[i]
            s.text = string.format("Score %05d, ok!", (i - 1) % 100000)
            s.x, s.y, s.scale = math.floor(s.x * 1008 / 1280), s.y, 16 / cell
        end
    end
end

function love.draw()
    local g = love.graphics
    if mode == "text" then
        g.setFont(font)
        for i = 1, count do
            local s = items[i]
            g.setColor(s.red, s.green, s.blue, 1)
            g.print(s.text, s.x, s.y, 0, s.scale, s.scale)
        end
    elseif mode == "sprites" then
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
