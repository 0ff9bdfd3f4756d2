-- Records its label once per frame.
while true do
    Record(Label)
    wait()
end
