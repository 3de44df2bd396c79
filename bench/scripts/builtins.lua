-- Built-in mathematical functions called 200,000 times.
local sqrt, sin, cos, abs, log = math.sqrt, math.sin, math.cos, math.abs, math.log
local s = 0.0
for i = 1, 200000 do
  local t = i * 0.001
  s = s + sqrt(t) + sin(t) * cos(t) + abs(t - 100.0) + log(t + 1.0)
end
return s
