-- Replaces the upvalues of the engine's closures in this environment and calls them.
local function Try(f, ...)
  local ok, message = pcall(f, ...)
  Record(tostring(ok) .. " " .. tostring(message))
end

local connect = Input.ConnectKeyDown
debug.setupvalue(connect, 1, 5)
Try(connect, function() end)
local other = Input.ConnectKeyUp
debug.setupvalue(other, 2, {})
Try(other, function() end)
local far = Input.ConnectMouseMove
debug.setupvalue(far, 2, 1000)
Try(far, function() end)
local load = dofile
debug.setupvalue(load, 1, 7)
Try(load, "missing.lua")
local spawn = Spawn
debug.setupvalue(spawn, 1, GameObject)
Try(spawn, function() end)
