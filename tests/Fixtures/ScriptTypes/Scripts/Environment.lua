-- The script's own space against the globals of the Game table.
Record(tostring(Space == MainSpace) .. " " .. tostring(rawequal(Space, MainSpace)))
Record(tostring(rawequal(Game.MainSpace, MainSpace)) .. " " .. tostring(rawequal(Game.Graphics, Graphics)))
Record(tostring(Space:GetParentSpace()) == "nil" and "top" or "child")
Record(tostring(GameObject == Space:FindFirstObject(GameObject.Name)))
