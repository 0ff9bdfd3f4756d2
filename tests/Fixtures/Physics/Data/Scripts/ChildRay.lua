-- A script of a child space casting a ray: it sees the root space's colliders only.
local names = {}
for _, hit in ipairs({ Physics:Raycast(-5, 0, 20, 0) }) do
    names[#names + 1] = hit.Object.Name
end
Record("child sees " .. table.concat(names, ","))
