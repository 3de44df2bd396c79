-- 1,000,000 terms of the Leibniz series for pi, with an integer divisor.
local s, sgn = 0.0, 1.0
for k = 0, 999999 do
  s = s + sgn / (2 * k + 1)
  sgn = -sgn
end
return 4.0 * s
