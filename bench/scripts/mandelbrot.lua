-- Points of a 250 by 250 grid that stay bounded for 50 iterations.
local inside = 0
for y = 0, 249 do
  local ci = 2.0 * y / 250 - 1.0
  for x = 0, 249 do
    local cr = 2.0 * x / 250 - 1.5
    local zr, zi, k = 0.0, 0.0, 0
    while k < 50 and zr * zr + zi * zi <= 4.0 do
      local t = zr * zr - zi * zi + cr
      zi = 2.0 * zr * zi + ci
      zr = t
      k = k + 1
    end
    if k == 50 then inside = inside + 1 end
  end
end
return inside
