-- The title screen: the best score from the save file, a blinking prompt; Enter, Space or a click starts
-- a run, closing the window quits.
local Field = dofile("Scripts/Field.lua")
print("Title screen")
Space:DestroyAllChildSpaces()
Physics:SetGravity(0, 0)

local best = os.SaveFile.best
if type(best) ~= "number" then
    best = 0
end
local text = "Best: " .. best
GameObject.Best.TextSprite:SetText(text)
GameObject.Best.Transform:SetPosition(Field.CentredX(text, 1.2), -1.6)
print(text)

Spawn(function()
    local shown = true
    while true do
        wait(0.6)
        shown = not shown
        GameObject.Prompt.TextSprite:SetVisible(shown)
    end
end)

local starting = false
local function Start()
    if not starting then
        starting = true
        print("Start game")
        Space:LoadLevel("Levels/Play.lvl")
    end
end

Input.ConnectKeyDown(function(key)
    if key == "\r" or key == " " then
        Start()
    end
end)

Input.ConnectClose(function()
    print("Quit game")
    Game:Quit()
end)

Input.ConnectMouseDown(function(x, y, button)
    if button == 1 then
        Start()
    end
end)

GameObject.Audio:Play(true, false, true)
