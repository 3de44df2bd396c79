-- 100,000 pseudo-random integers sorted in place by a recursive quicksort,
-- through an entry routine as in the script.
local a = {}
local sort
local function partition(lo, hi)
  local i, j = lo, hi
  local p = a[(lo + hi) // 2]
  while i <= j do
    while a[i] < p do i = i + 1 end
    while a[j] > p do j = j - 1 end
    if i <= j then
      a[i], a[j] = a[j], a[i]; i = i + 1; j = j - 1
    end
  end
  if lo < j then sort(lo, j) end
  if i < hi then sort(i, hi) end
end
sort = function(lo, hi) partition(lo, hi) end
local seed = 42
for k = 0, 99999 do
  seed = seed * 16807 % 2147483647
  a[k] = seed % 1000000
end
sort(0, 99999)
local sorted, sum = true, 0
for k = 0, 99999 do
  if k > 0 then
    if a[k - 1] > a[k] then sorted = false end
  end
  sum = sum + a[k] * (k % 7)
end
if sorted then return sum else return -1 end
