local pt = {}
local seed = 0.5
for i = 0, 2999 do
  local p = {}
  seed = seed * 3.987 * (1.0 - seed)
  p.x = seed * 100.0 + (i % 5) * 40.0
  seed = seed * 3.987 * (1.0 - seed)
  p.y = seed * 100.0 + (i % 3) * 60.0
  p.c = -1
  pt[i] = p
end
local ce = {}
for k = 0, 4 do ce[k] = {x = pt[k * 7].x, y = pt[k * 7].y, sx = 0.0, sy = 0.0, n = 0} end
local moved = 0
for round = 1, 15 do
  for k = 0, 4 do local c = ce[k]; c.sx = 0.0; c.sy = 0.0; c.n = 0 end
  moved = 0
  for i = 0, 2999 do
    local p = pt[i]
    local best, bd = 0, 1.0e30
    for k = 0, 4 do
      local dx, dy = p.x - ce[k].x, p.y - ce[k].y
      local d = dx * dx + dy * dy
      if d < bd then bd = d; best = k end
    end
    if p.c ~= best then moved = moved + 1 end
    p.c = best
    local c = ce[best]
    c.sx = c.sx + p.x; c.sy = c.sy + p.y; c.n = c.n + 1
  end
  for k = 0, 4 do
    local c = ce[k]
    if c.n > 0 then c.x = c.sx / c.n; c.y = c.sy / c.n end
  end
end
local total = 0.0
for k = 0, 4 do total = total + ce[k].x * (k + 1) + ce[k].y * (k + 2) + ce[k].n end
return math.floor(total * 100.0) + moved
