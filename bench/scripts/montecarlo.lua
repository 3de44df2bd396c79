local seed = 7
local function nextr()
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed / 2147483648.0
end
local inside = 0
for k = 1, 300000 do
  local x = nextr(); local y = nextr()
  if x * x + y * y <= 1.0 then inside = inside + 1 end
end
return inside
