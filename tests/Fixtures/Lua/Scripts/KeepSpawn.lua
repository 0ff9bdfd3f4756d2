-- Hands its Spawn and its own reference to the real globals (NameSpawn, NameScript), then stays alive.
local name = Name or "Kept"
rawset(_G, name .. "Spawn", Spawn)
rawset(_G, name .. "Script", Script)
while true do
    wait()
end
