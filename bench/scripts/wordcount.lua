local syl = {[0] = 'ka', 'lo', 'mi', 'ne', 'ru', 'sa', 'to', 'vu'}
local w = {}
local n = 2000
for i = 0, n - 1 do
  local k = (i * 37 + 11) % 200
  w[i] = syl[k % 8] .. syl[(k // 8) % 8] .. syl[i % 3]
end
local sum = 0
for i = 1, n - 1 do
  local same = 0
  for j = 0, i - 1 do
    if w[j] == w[i] then same = same + 1 end
  end
  sum = sum + same * (i % 7) + #w[i]
end
return sum
