-- 1,000 particles as records in an array, moved 200 steps inside a box.
local p = {}
for i = 0, 999 do
  p[i] = {x = i % 100, y = i // 10, vx = i % 7 - 3, vy = i % 5 - 2, hits = 0}
end
for s = 1, 200 do
  for i = 0, 999 do
    local q = p[i]
    q.x = q.x + q.vx
    q.y = q.y + q.vy
    if q.x < 0 or q.x > 1000 then q.vx = -q.vx; q.hits = q.hits + 1 end
    if q.y < 0 or q.y > 1000 then q.vy = -q.vy; q.hits = q.hits + 1 end
  end
end
local total = 0
for i = 0, 999 do total = total + p[i].x * 3 + p[i].y * 5 + p[i].hits end
return total
