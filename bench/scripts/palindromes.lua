local letters = {[0] = 'x', 'y', 'z'}
local parts = {}
local n = 40000
for i = 0, n - 1 do parts[#parts + 1] = letters[(i * i + i // 3) % 3] end
local s = table.concat(parts)
local byte = string.byte
local count = 0
for c = 0, 2 * n - 2 do
  local l = c // 2
  local r = l + c % 2
  while l >= 0 and r < n and byte(s, l + 1) == byte(s, r + 1) do
    count = count + 1; l = l - 1; r = r + 1
  end
end
return count
