-- An integer loop of 1,000,000 passes with a 64-bit sum.
local s = 0
for i = 1, 1000000 do s = s + i % 1000 * 3 end
return s
