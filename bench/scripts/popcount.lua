local function bits(v)
  local c = 0
  while v ~= 0 do c = c + (v & 1); v = v >> 1 end
  return c
end
local total = 0
for k = 1, 300000 do total = total + bits(k * 2654435761 % 4294967296) end
return total
