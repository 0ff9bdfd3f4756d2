-- Stays alive, waiting.
while true do
    wait(Seconds or 0)
end
