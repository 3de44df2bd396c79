-- A 12-way case on a pseudo-random selector, 300,000 times.
local s, r = 0, 7
for i = 1, 300000 do
  r = (r * 1103 + 12345) % 65536
  local k = r % 12
  if k == 0 then s = s + 1
  elseif k == 1 then s = s + 3
  elseif k == 2 then s = s + 19
  elseif k == 3 then s = s + 7
  elseif k == 4 then s = s * 3 % 100003
  elseif k == 5 then s = s + 23
  elseif k == 6 then s = s + 11
  elseif k == 7 then s = s // 2
  elseif k == 8 then s = s + 13
  elseif k == 9 then s = s + 29
  elseif k == 10 then s = s + 17
  else s = s + k end
end
return s
