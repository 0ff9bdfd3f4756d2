-- Handlers for KeyDown and KeyUp behind a table that records every look-up, so the order in which the
-- input system finds handlers (and starts them) shows across scripts.
local handlers = {
    [5] = function(key) Record(Label .. " ran KeyDown " .. key) end,
    [6] = function(key) Record(Label .. " ran KeyUp " .. key) end,
}
__inputFuncs = setmetatable({}, {__index = function(_, number)
    Record(Label .. " looked up " .. number)
    return handlers[number]
end})
