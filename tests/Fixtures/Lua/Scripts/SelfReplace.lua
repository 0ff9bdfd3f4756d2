-- Replaces its own script while it runs, forces collections from another coroutine (a collection
-- always keeps the thread that runs it), then ends as `Ending` says.
Spawn(function()
    wait()
    Record("old spawned coroutine ran")
end)
wait()
Record("replacing")
local ok = Script:SetScript(Replacement)
coroutine.wrap(function()
    collectgarbage()
    collectgarbage()
end)()
Record("old continues " .. tostring(ok))
if Ending == "wait" then
    wait()
    Record("old resumed after replacement")
elseif Ending == "error" then
    error("old fails after replacement")
end
