-- The crosshair follows the pointer once it moves.
Input.ConnectMouseMove(function(x, y)
    GameObject.Transform:SetPosition(x, y)
    GameObject.Sprite:SetVisible(true)
end)
