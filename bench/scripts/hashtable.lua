local keys, vals, used = {}, {}, {}
for k = 0, 65535 do used[k] = false; keys[k] = 0; vals[k] = 0 end
for k = 1, 40000 do
  local key = (k * 7919) % 1000003
  local h = (key * 31) % 65536
  while used[h] and keys[h] ~= key do h = (h + 1) % 65536 end
  used[h] = true; keys[h] = key; vals[h] = k
end
local found, missing, sum = 0, 0, 0
for k = 1, 80000 do
  local key = (k * 7919) % 1000003
  local h = (key * 31) % 65536
  while used[h] and keys[h] ~= key do h = (h + 1) % 65536 end
  if used[h] then found = found + 1; sum = sum + vals[h] else missing = missing + 1 end
end
return sum * 1000 + found + missing
