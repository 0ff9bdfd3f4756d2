-- dofile runs in this environment and returns every value; '\' separates folders too.
local a, b = dofile(Folder .. "\\Sub\\Helper.lua")
Record("helper: " .. tostring(a) .. " " .. tostring(b) .. " " .. tostring(HelperGlobal) .. " " ..
    tostring(rawget(_G, "HelperGlobal")))
local ok, message = pcall(dofile, Folder .. "/Sub/Broken.lua")
Record("broken: " .. tostring(ok) .. " " .. message)
local ok2, message2 = pcall(dofile, Folder .. "/Sub/Missing.lua")
Record("missing: " .. tostring(ok2) .. " " .. message2)
