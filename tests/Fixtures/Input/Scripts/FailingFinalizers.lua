-- Leaves garbage whose finalizers fail, with the collector set to finish a cycle at every step, so the
-- finalizers run at the next allocations, the input system's pushes among them.
Input.ConnectFileDropped(function(path) Record(Label .. " dropped " .. #path) end)
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000000)
for i = 1, 200 do
    setmetatable({}, {__gc = function() error("finalizer failed") end})
end
