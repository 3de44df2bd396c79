-- 300,000 calls of small routines with two parameters each.
local function mix(a, b) return (a * 3 + b) % 10007 end
local function bump(v, by) return v + by end
local s = 1
for i = 1, 300000 do
  s = mix(s, i)
  s = bump(s, 1)
end
return s
