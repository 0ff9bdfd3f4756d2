Record("hello from " .. GameObject.Name)
