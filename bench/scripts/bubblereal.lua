-- 1,200 pseudo-random reals sorted by bubble sort that stops after a pass
-- without a swap; a weighted sum of the sorted values.
local a = {}
local n, seed = 1200, 12345
for i = 0, n - 1 do
  seed = seed * 16807 % 2147483647
  a[i] = seed / 2147483647.0 * 1000.0 - 500.0
end
local i = n - 1
repeat
  local swapped = false
  for j = 0, i - 1 do
    if a[j] > a[j + 1] then
      a[j], a[j + 1] = a[j + 1], a[j]
      swapped = true
    end
  end
  i = i - 1
until not swapped
local sum = 0.0
for k = 0, n - 1 do sum = sum + a[k] * (k % 7 + 1) end
return sum
