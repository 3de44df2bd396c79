-- Primes up to 1,000,000 in a 1,000,001-element bool array.
local flags = {}
for i = 0, 1000000 do flags[i] = true end
local n = 0
for i = 2, 1000000 do
  if flags[i] then
    n = n + 1
    local j = i + i
    while j <= 1000000 do flags[j] = false; j = j + i end
  end
end
return n
