local a, t = {}, {}
local sort
local function sortStep(lo, hi)
  if hi - lo < 1 then return end
  local mid = (lo + hi) // 2
  sort(lo, mid); sort(mid + 1, hi)
  local i, j, k = lo, mid + 1, lo
  while i <= mid and j <= hi do
    if a[i] <= a[j] then t[k] = a[i]; i = i + 1
    else t[k] = a[j]; j = j + 1 end
    k = k + 1
  end
  while i <= mid do t[k] = a[i]; i = i + 1; k = k + 1 end
  while j <= hi do t[k] = a[j]; j = j + 1; k = k + 1 end
  for k = lo, hi do a[k] = t[k] end
end
sort = function(lo, hi) sortStep(lo, hi) end
local seed = 1
for k = 0, 49999 do seed = seed * 48271 % 2147483647; a[k] = seed % 100000 end
sort(0, 49999)
local sum = 0
for k = 0, 49999 do if k % 97 == 0 then sum = sum + a[k] * (k % 13) end end
return sum
