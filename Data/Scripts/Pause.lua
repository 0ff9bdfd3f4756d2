-- The pause screen, a space over the paused play space: Esc resumes, R restarts, Q quits to the title.
-- Restarting and quitting keep a new best score, as the end of a run does.
local play = Space:GetParentSpace()
local director = play:FindFirstObject("Director").Script
local done = false

local function Leave(marker, action)
    if done then
        return
    end
    done = true
    print(marker)
    play:Unpause()
    action()
    Space:Destroy()
end

Input.ConnectKeyDown(function(key)
    if key == "\27" then
        Leave("Resumed", function() director.Resume() end)
    elseif key == "R" then
        Leave("Restart", function()
            director.KeepBest()
            play:ReloadLevel()
        end)
    elseif key == "Q" then
        Leave("Quit to title", function()
            director.KeepBest()
            play:DestroyAllChildSpaces()
            play:LoadLevel("Levels/Start.lvl")
        end)
    end
end)
