-- Plays this object's music on loop in the music group.
GameObject.Audio:Play(true, false, true)
print("Jukebox.lua playing " .. GameObject.Audio:GetSource())
