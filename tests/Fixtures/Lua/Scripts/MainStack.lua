-- Leaves a value on the main state's stack in its first and third frames.
while true do
    if Frame == 1 or Frame == 3 then
        PushOnMainStack()
    end
    Record(Label)
    wait()
end
