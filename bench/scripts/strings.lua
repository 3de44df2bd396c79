-- A text built from 20,000 short pieces, and its length.
local s, n = '', 0
for i = 1, 20000 do
  local k, w = i % 4
  if k == 0 then w = 'alpha' elseif k == 1 then w = 'be' elseif k == 2 then w = 'gam' else w = 'd' end
  s = s .. w .. ','
  n = n + #w
end
return #s * 10 + n % 10
