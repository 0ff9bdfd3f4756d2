-- Plays this object's sound effect every two seconds.
print("Chime.lua started on " .. GameObject.Name)
while true do
    wait(2)
    GameObject.Audio:Play()
end
