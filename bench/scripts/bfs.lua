local wall, dist = {}, {}
for y = 0, 119 do
  wall[y] = {}; dist[y] = {}
  for x = 0, 119 do
    wall[y][x] = ((x * 7 + y * 13 + x * y) % 11 == 0) and (x + y > 0)
  end
end
local qx, qy = {}, {}
local total = 0
for s = 0, 11 do
  for y = 0, 119 do
    local row = dist[y]
    for x = 0, 119 do row[x] = -1 end
  end
  local x, y = (s * 37) % 120, (s * 53) % 120
  wall[y][x] = false
  dist[y][x] = 0
  qx[0] = x; qy[0] = y
  local head, tail, reached = 0, 1, 0
  while head < tail do
    x = qx[head]; y = qy[head]; head = head + 1
    local d = dist[y][x]
    reached = reached + 1
    total = total + d
    for dir = 0, 3 do
      local nx, ny = x, y
      if dir == 0 then nx = x + 1
      elseif dir == 1 then nx = x - 1
      elseif dir == 2 then ny = y + 1
      else ny = y - 1 end
      if nx >= 0 and nx < 120 and ny >= 0 and ny < 120 then
        if not wall[ny][nx] and dist[ny][nx] < 0 then
          dist[ny][nx] = d + 1
          qx[tail] = nx; qy[tail] = ny; tail = tail + 1
        end
      end
    end
  end
  total = total + reached * 1000
end
return total
