local function step(x, a, p)
  if p == 2 then return 0.5 * (x + a / x)
  else return (2.0 * x + a / (x * x)) / 3.0 end
end
local s = 0.0
for k = 1, 40000 do
  local x = k + 0.0
  for it = 1, 12 do x = step(x, k, 2) end
  s = s + x
  local t = k + 0.0
  for it = 1, 12 do t = step(t, k, 3) end
  s = s + t
end
return math.tointeger(math.floor(s))
