-- The pause screen, a space over the paused play space: Esc resumes, R restarts, Q quits to the title.
local play = Space:GetParentSpace()
local done = false

local function Leave(marker, action)
    if done then
        return
    end
    done = true
    print(marker)
    Audio:SetPause(false)
    play:Unpause()
    action()
    Space:Destroy()
end

Input.ConnectKeyDown(function(key)
    if key == "\27" then
        Leave("Resumed", function() end)
    elseif key == "R" then
        Leave("Restart", function() play:ReloadLevel() end)
    elseif key == "Q" then
        Leave("Quit to title", function()
            play:DestroyAllChildSpaces()
            play:LoadLevel("Levels/Start.lvl")
        end)
    end
end)
