-- Marks in a real global the keys the script's handler receives.
Input.ConnectKeyDown(function(key) rawset(_G, "KeysSeen", (rawget(_G, "KeysSeen") or "") .. key) end)
