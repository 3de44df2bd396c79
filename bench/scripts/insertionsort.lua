-- 3,000 pseudo-random integers sorted by insertion.
local a = {}
local r = 1
for i = 0, 2999 do r = (r * 75 + 74) % 65537; a[i] = r end
for i = 1, 2999 do
  local v, j = a[i], i - 1
  while j >= 0 and a[j] > v do a[j + 1] = a[j]; j = j - 1 end
  a[j + 1] = v
end
local s = 0
for i = 0, 2999 do s = s + a[i] * (i % 10) end
return s
