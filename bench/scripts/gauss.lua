local n, s = 90, 0.0
local a, x = {}, {}
for i = 0, n - 1 do a[i] = {} end
for rep = 1, 5 do
  for i = 0, n - 1 do
    local ai = a[i]
    for j = 0, n - 1 do ai[j] = 1.0 / (i + j + rep) + ((i * j) % 7) end
    ai[n] = i * 1.0 + rep
  end
  for k = 0, n - 1 do
    local p = k
    for i = k + 1, n - 1 do if math.abs(a[i][k]) > math.abs(a[p][k]) then p = i end end
    if p ~= k then a[k], a[p] = a[p], a[k] end
    local ak = a[k]
    for i = k + 1, n - 1 do
      local ai = a[i]
      local f = ai[k] / ak[k]
      for j = k, n do ai[j] = ai[j] - f * ak[j] end
    end
  end
  for i = n - 1, 0, -1 do
    local ai = a[i]
    local t = ai[n]
    for j = i + 1, n - 1 do t = t - ai[j] * x[j] end
    x[i] = t / ai[i]
  end
  for i = 0, n - 1 do s = s + x[i] * (i + 1) end
end
local v = s / 100000.0
return math.tointeger(v >= 0 and math.floor(v) or math.ceil(v))
