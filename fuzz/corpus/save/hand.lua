-- edited
return { best = 10, names = { 'a', "b" }, [2.5] = 1e300 }
