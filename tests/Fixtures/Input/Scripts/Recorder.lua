-- Connects a handler for every event and records what each one receives, with the Lua kind of each value.
local names = {"Quit", "Activate", "Minimize", "Close", "SizeChanged", "KeyDown", "KeyUp", "Char", "MouseMove",
               "MouseDown", "MouseUp", "MouseWheel", "FileDropped"}

local function describe(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        parts[#parts + 1] = (math.type(value) or type(value)) .. ":" .. tostring(value)
    end
    return table.concat(parts, " ")
end

for _, name in ipairs(names) do
    Input["Connect" .. name](function(...)
        Record(Label .. " " .. name .. "(" .. describe(...) .. ")")
    end)
end
