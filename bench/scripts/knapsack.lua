-- The 0/1 knapsack problem for 120 pseudo-random items and a capacity of
-- 8,000, by dynamic programming over one row of best values.
local weight, value, best = {}, {}, {}
local cap, seed = 8000, 99
for i = 0, 119 do
  seed = (seed * 1103 + 12345) % 65536
  weight[i] = 20 + seed % 180
  seed = (seed * 1103 + 12345) % 65536
  value[i] = 10 + seed % 490
end
for c = 0, cap do best[c] = 0 end
for i = 0, 119 do
  local w, v = weight[i], value[i]
  for c = cap, w, -1 do
    local taken = best[c - w] + v
    if taken > best[c] then best[c] = taken end
  end
end
local check = 0
for c = 0, cap do check = (check * 7 + best[c]) % 1000000007 end
return check * 100000 + best[cap]
