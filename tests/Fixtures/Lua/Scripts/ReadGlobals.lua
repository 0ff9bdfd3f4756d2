-- Reads another script's global, once by name and once through that script's component.
Record("by name:" .. tostring(Secret) .. " through reference:" .. tostring(Other.Secret))
