-- Plays this object's sound on loop in the music group and reports what it set.
local audio = GameObject.Audio
audio:SetSource(AudioFile)
audio:SetVolume(0.5)
audio:Play(true, false, true, 1)
Record("playing " .. audio:GetSource())
wait()
Record(audio:GetVolume())
audio:SetPitch(1.25)
Record(audio:GetPitch())
