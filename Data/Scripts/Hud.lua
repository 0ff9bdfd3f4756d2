-- The HUD over the play space: the score, and the end of the run.
local play = Space:GetParentSpace()
local shownScore, shownOver = nil, false

-- The top left corner of the window, wherever its edges are.
local function PlaceCorner()
    local x, y = Graphics:ScreenToWorld(16, 12)
    GameObject.Transform:SetPosition(x, y)
end

while true do
    wait()
    PlaceCorner()
    local director = play:FindFirstObject("Director")
    if director ~= nil then
        local score, over = director.Script.score, director.Script.over
        if score ~= shownScore then
            shownScore = score
            GameObject.TextSprite:SetText("Score: " .. score)
        end
        if over and not shownOver then
            shownOver = true
            Space.GameOver.TextSprite:SetVisible(true)
            Space.Again.TextSprite:SetVisible(true)
        end
    end
end
