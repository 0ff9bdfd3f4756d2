-- Ends the run from a script; the rest of the script and of the frame still run. The count goes to
-- the real globals, past the script's own environment.
_G.QuitCalls = (_G.QuitCalls or 0) + 1
Game:Quit()
_G.AfterQuit = _G.QuitCalls
