-- The title screen: the best score from the save file, a blinking prompt; Enter, Space or a click starts
-- a run, Ctrl+Q or closing the window quits. Esc does nothing here.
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

local function Quit()
    print("Quit game")
    Game:Quit()
end

-- The Ctrl keys held down, left ("\162") and right ("\163").
local ctrl = {}

Input.ConnectKeyDown(function(key)
    if key == "\162" or key == "\163" then
        ctrl[key] = true
    elseif key == "Q" and next(ctrl) ~= nil then
        Quit()
    elseif key == "\r" or key == " " then
        Start()
    end
end)

Input.ConnectKeyUp(function(key)
    ctrl[key] = nil
end)

-- A Ctrl key released while another window had the focus sends no key-up here.
Input.ConnectActivate(function(active)
    if not active then
        ctrl = {}
    end
end)

Input.ConnectClose(Quit)

Input.ConnectMouseDown(function(x, y, button)
    if button == 1 then
        Start()
    end
end)

GameObject.Audio:Play(true, false, true)
