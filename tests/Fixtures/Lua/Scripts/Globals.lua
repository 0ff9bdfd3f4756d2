-- A new global goes into this script's environment, not into the real globals.
Secret = Label
Record("own:" .. tostring(Secret) .. " real:" .. tostring(rawget(_G, "Secret")))
