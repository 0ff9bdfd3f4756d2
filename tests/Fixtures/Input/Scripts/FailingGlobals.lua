-- Connects nothing, so the input system looks for __inputFuncs in the globals, whose look-up fails.
setmetatable(_G, {__index = function(_, key) error("no global " .. tostring(key)) end})
