HelperGlobal = "set by helper"
return "first", 2
