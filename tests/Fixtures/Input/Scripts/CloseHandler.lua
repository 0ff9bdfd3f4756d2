-- Takes the close decision: records the Close instead of letting the game end.
Input.ConnectClose(function() Record(Label .. " Close") end)
