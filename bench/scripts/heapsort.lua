-- 30,000 pseudo-random integers sorted in place by heapsort; a checksum of
-- the sorted order.
local a = {}
local n = 30000
local function siftDown(root, last)
  while root * 2 + 1 <= last do
    local child = root * 2 + 1
    if child < last and a[child] < a[child + 1] then child = child + 1 end
    if a[root] < a[child] then
      a[root], a[child] = a[child], a[root]
      root = child
    else
      break
    end
  end
end
local seed = 42
for i = 0, n - 1 do
  seed = seed * 16807 % 2147483647
  a[i] = seed % 1000000
end
for i = (n - 2) // 2, 0, -1 do siftDown(i, n - 1) end
for i = n - 1, 1, -1 do
  a[0], a[i] = a[i], a[0]
  siftDown(0, i - 1)
end
local sorted, sum = true, 0
for i = 0, n - 1 do
  if i > 0 and a[i - 1] > a[i] then sorted = false end
  sum = sum + a[i] * (i % 7)
end
if sorted then return sum else return -1 end
