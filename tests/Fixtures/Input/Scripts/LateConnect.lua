-- Connects its handler only when the script runs, in the Lua update after the input update.
Record("connecting")
Input.ConnectKeyDown(function(key) Record("KeyDown " .. key) end)
