local a = {}
for k = 0, 4999 do a[k] = k * 3 + 1 end
local function find(x)
  local lo, hi, r = 0, 4999, -1
  while lo <= hi do
    local mid = (lo + hi) // 2
    if a[mid] == x then r = mid; lo = hi + 1
    elseif a[mid] < x then lo = mid + 1
    else hi = mid - 1 end
  end
  return r
end
local hits, sum = 0, 0
for k = 0, 199999 do
  if find((k * 7) % 15000) >= 0 then hits = hits + 1 end
  sum = sum + find((k * 13) % 15001)
end
return sum * 10 + hits
