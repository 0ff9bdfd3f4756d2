-- Spawns Count coroutines that run in the same pass: those whose number is a multiple of Keep wait a
-- frame and record, number ReplaceAt (when set) replaces the whole script, the others end at once.
for i = 1, Count do
    Spawn(function()
        if i == ReplaceAt then
            Script:SetScript(Replacement)
        elseif i % Keep == 0 then
            wait()
            Record(string.format("%d kept %d", Frame, i))
        end
    end)
end
