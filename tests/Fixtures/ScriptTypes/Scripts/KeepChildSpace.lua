-- Keeps a child space past its destruction and calls through it.
local child = Space:CreateChildSpace()
local again = Space:GetChildSpaces()[1]
Record(tostring(rawequal(child, again)) .. " " .. tostring(child:GetParentSpace() == Space))
child:Destroy()
Record("priority " .. child:GetPriority())
wait()
local ok, message = pcall(child.GetPriority, child)
Record(tostring(ok) .. " " .. message)
-- Indexing raises it with this script's position in front.
ok, message = pcall(function() return child.Player end)
Record(tostring(ok) .. " " .. (message:gsub("^.*/", "")))
Record(type(child.GetPriority))
Record(#Space:GetChildSpaces())
