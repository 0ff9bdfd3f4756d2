-- A failing coroutine ends alone: its spawned sibling goes on.
Spawn(function()
    while true do
        Record(string.format("%d sibling", Frame))
        wait()
    end
end)
local function explode()
    error("main failure")
end
wait()
Record(string.format("%d before failure", Frame))
explode()
Record("after failure")
