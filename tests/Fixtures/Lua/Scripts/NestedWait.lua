-- A wait inside a coroutine of the script's own hands its values back to the script; a bare yield of the
-- script's own coroutine afterwards is still a stray yield.
local inner = coroutine.wrap(function() return wait(0.5) end)
local seconds, marker = inner()
Record(string.format("%s %s", tostring(seconds), type(marker)))
coroutine.yield()
Record("resumed after a stray yield")
