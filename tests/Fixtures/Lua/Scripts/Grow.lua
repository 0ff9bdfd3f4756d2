-- Makes its space's Script store and its own coroutine list grow while it runs, then waits.
for i = 1, Count do
    CreateScriptObject()
    Spawn(function() wait() end)
end
local waited = wait(0.5)
Record(string.format("%d grown %g", Frame, waited))
