local letters = {[0] = 'a', 'c', 'g', 't'}
local sp, tp = {}, {}
local n, m = 1000, 1000
for i = 0, n - 1 do sp[#sp + 1] = letters[(i * 7 + i // 13) % 4] end
for i = 0, m - 1 do tp[#tp + 1] = letters[(i * 5 + i // 7 + 1) % 4] end
local s, t = table.concat(sp), table.concat(tp)
local prev, cur = {}, {}
for j = 0, m do prev[j] = 0 end
local byte = string.byte
for i = 1, n do
  cur[0] = 0
  local c = byte(s, i)
  for j = 1, m do
    if c == byte(t, j) then cur[j] = prev[j - 1] + 1
    elseif prev[j] >= cur[j - 1] then cur[j] = prev[j]
    else cur[j] = cur[j - 1] end
  end
  for j = 0, m do prev[j] = cur[j] end
end
return prev[m]
