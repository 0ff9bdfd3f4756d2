-- The play field: what leaves one edge comes back at the opposite one. Loaded with dofile.
local Field = { HalfWidth = 18.5, HalfHeight = 10.8 }

-- Moves the object's Transform across when it is more than `margin` past an edge.
function Field.Wrap(transform, margin)
    local x, y = transform:GetPosition()
    local w, h = Field.HalfWidth + margin, Field.HalfHeight + margin
    local nx, ny = x, y
    if x > w then
        nx = x - 2 * w
    elseif x < -w then
        nx = x + 2 * w
    end
    if y > h then
        ny = y - 2 * h
    elseif y < -h then
        ny = y + 2 * h
    end
    if nx ~= x or ny ~= y then
        transform:SetPosition(nx, ny)
    end
end

-- The left x of a TextSprite line that centres `text` drawn at `scale`.
function Field.CentredX(text, scale)
    return -(#text * 0.75 + 0.25) * scale / 2
end

return Field
