-- A handler table whose look-up of KeyDown fails; KeyUp is found.
__inputFuncs = setmetatable({}, {__index = function(_, number)
    if number == 5 then
        error(Label .. " look-up failed")
    end
    if number == 6 then
        return function(key) Record(Label .. " ran KeyUp " .. key) end
    end
end})
