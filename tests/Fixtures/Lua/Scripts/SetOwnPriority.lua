-- Takes its priority from its variables, then records its label once per frame.
Script:SetPriority(Priority)
while true do
    Record(Label)
    wait()
end
