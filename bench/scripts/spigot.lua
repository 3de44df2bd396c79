local r = {}
local n, total, c = 2000, 0, 0
for i = 0, n do r[i] = 2000 end
local k = n
while k > 0 do
  local d = 0
  local i = k
  while true do
    d = d + r[i] * 10000
    local b = 2 * i - 1
    r[i] = d % b
    d = d // b
    i = i - 1
    if i == 0 then break end
    d = d * i
  end
  total = (total * 7 + c + d // 10000) % 1000003
  c = d % 10000
  k = k - 14
end
return total
