local tab = {}
for i = 0, 255 do
  local c = i
  for k = 1, 8 do
    if c & 1 == 1 then c = 3988292384 ~ (c >> 1) else c = c >> 1 end
  end
  tab[i] = c
end
local crc = 4294967295
for i = 1, 300000 do
  local b = (i * 31 + i // 256) % 256
  crc = tab[(crc ~ b) & 255] ~ (crc >> 8)
end
return crc ~ 4294967295
