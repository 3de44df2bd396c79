local bits = {}
local n = 1000000
for i = 0, 31250 do bits[i] = 0 end
local count = 0
for i = 2, n - 1 do
  if bits[i >> 5] & (1 << (i & 31)) == 0 then
    count = count + 1
    local j = i + i
    while j < n do
      bits[j >> 5] = bits[j >> 5] | (1 << (j & 31))
      j = j + i
    end
  end
end
return count
