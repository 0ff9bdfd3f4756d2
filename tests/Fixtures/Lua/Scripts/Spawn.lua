-- The spawned function runs in the same pass; the main chunk's own wait is not lost.
Spawn(function(a, b)
    Record(string.format("%d spawned %s %s", Frame, tostring(a), tostring(b)))
    wait()
    Record(string.format("%d spawned again", Frame))
end, "one", 2)
Record(string.format("%d main before wait", Frame))
wait(1)
Record(string.format("%d main after wait", Frame))
