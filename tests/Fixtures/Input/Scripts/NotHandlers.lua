-- Entries that are not functions are no handlers.
__inputFuncs = {[5] = 42, [3] = "Close"}
