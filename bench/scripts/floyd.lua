local n = 70
local d = {}
for i = 0, n - 1 do
  d[i] = {}
  for j = 0, n - 1 do
    if i == j then d[i][j] = 0
    elseif (i * 17 + j * 29) % 11 < 3 then d[i][j] = (i * j) % 50 + 1
    else d[i][j] = 100000 end
  end
end
for k = 0, n - 1 do
  local dk = d[k]
  for i = 0, n - 1 do
    local di = d[i]
    local dik = di[k]
    for j = 0, n - 1 do
      if dik + dk[j] < di[j] then di[j] = dik + dk[j] end
    end
  end
end
local sum = 0
for i = 0, n - 1 do for j = 0, n - 1 do if d[i][j] < 100000 then sum = sum + d[i][j] end end end
return sum
