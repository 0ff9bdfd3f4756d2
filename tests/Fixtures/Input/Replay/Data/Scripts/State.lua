-- Folds every input event it is given, the frame count, the random generator and the traversal order of
-- string keys into one hash, printed each frame: runs given the same input print the same hashes.
local hash = 5381
local function mix(text)
    for i = 1, #text do
        hash = (hash * 33 + text:byte(i)) % 4294967296
    end
end

local keys = {}
for i = 1, 40 do
    keys["key" .. i] = i
end

local names = {"Activate", "Minimize", "SizeChanged", "KeyDown", "KeyUp", "Char", "MouseMove", "MouseDown",
               "MouseUp", "MouseWheel", "FileDropped"}
for _, name in ipairs(names) do
    Input["Connect" .. name](function(...)
        local parts = {name}
        for i = 1, select("#", ...) do
            parts[#parts + 1] = tostring((select(i, ...)))
        end
        mix(table.concat(parts, " "))
    end)
end

local frame = 0
while true do
    wait()
    frame = frame + 1
    local order = {}
    for key in pairs(keys) do
        order[#order + 1] = key
    end
    mix(table.concat(order, ","))
    mix(tostring(math.random(1000000)))
    print("STATE " .. frame .. " " .. hash)
end
