-- Waits `Seconds` again and again (wait(nil) when unset), recording each return.
while true do
    local waited, spaceTime, now = wait(Seconds)
    Record(string.format("%d:%g:%g:%g", Frame, waited, spaceTime, now))
end
