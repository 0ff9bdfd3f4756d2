-- wait() with no argument at all.
while true do
    local waited = wait()
    Record(string.format("%d:%g", Frame, waited))
end
