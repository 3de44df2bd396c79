-- 500,000 pseudo-random values counted into 256 bins.
local bins = {}
for i = 0, 255 do bins[i] = 0 end
local r = 12345
for i = 1, 500000 do
  r = (r * 1103 + 12345) % 1048576
  bins[r % 256] = bins[r % 256] + 1
end
local s = 0
for i = 0, 255 do s = s + bins[i] * (i + 1) end
return s
