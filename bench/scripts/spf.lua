local f = {}
local n = 200000
for i = 0, n do f[i] = 0 end
for i = 2, n do
  if f[i] == 0 then
    local j = i
    while j <= n do
      if f[j] == 0 then f[j] = i end
      j = j + i
    end
  end
end
local total = 0
for i = 2, n do
  local m, k = i, 0
  while m > 1 do m = m // f[m]; k = k + 1 end
  total = total + k * (i % 10) + f[i] % 7
end
return total
