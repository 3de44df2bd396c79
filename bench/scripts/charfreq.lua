local parts = {}
local words = {[0] = 'lorem ', 'ipsum ', 'dolor ', 'amet ', 'sit '}
local s = ''
for i = 1, 3000 do s = s .. words[i % 5] end
local cnt = {}
for k = 0, 255 do cnt[k] = 0 end
local n = #s
for k = 1, 20 do
  for i = 1, n do local c = string.byte(s, i); cnt[c] = cnt[c] + 1 end
end
local sum = 0
for k = 0, 255 do sum = sum + cnt[k] * (k % 7) end
return sum
