-- A fatal error inside a binding is not a Lua error: pcall does not stop it.
local ok = pcall(FatalBinding)
Record("survived the fatal error")
