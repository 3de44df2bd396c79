local g = {}
local nodes, sum = 0, 0
local function fits(p, v)
  local r, c = p // 9, p % 9
  for k = 0, 8 do
    if g[r * 9 + k] == v or g[k * 9 + c] == v then return false end
  end
  local br, bc = (r // 3) * 3, (c // 3) * 3
  for k = 0, 8 do
    if g[(br + k // 3) * 9 + bc + k % 3] == v then return false end
  end
  return true
end
local function solve(p)
  if p == 81 then return true end
  if g[p] ~= 0 then return solve(p + 1) end
  for v = 1, 9 do
    nodes = nodes + 1
    if fits(p, v) then
      g[p] = v
      if solve(p + 1) then return true end
      g[p] = 0
    end
  end
  return false
end
local puzzle = '530070000600195000098000060800060003400803001700020006060000280000419005000080079'
for rep = 1, 4 do
  for i = 0, 80 do g[i] = puzzle:byte(i + 1) - 48 end
  if solve(0) then
    for i = 0, 80 do sum = sum + g[i] * (i % 7 + 1) end
  end
end
return nodes * 1000 + sum
