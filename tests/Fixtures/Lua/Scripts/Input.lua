-- Connecting twice keeps the second handler; a colon call is an argument error.
Input.ConnectKeyDown(function() Record("first") end)
Input.ConnectKeyDown(function(...) Record("second " .. table.concat({...}, ",")) end)
Input.ConnectMouseWheel(function() Record("wheel") end)
local ok, message = pcall(function() Input:ConnectKeyUp(function() end) end)
Record("colon: " .. tostring(ok) .. " " .. message)
