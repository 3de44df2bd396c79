local n = 250
local w = {}
for i = 0, n - 1 do
  local row = {}
  w[i] = row
  for j = 0, n - 1 do
    if (i * 17 + j * 31) % 5 == 0 then row[j] = 1 + (i * j + 7 * i + 3 * j) % 97 else row[j] = 0 end
  end
end
local dist, done = {}, {}
local total = 0
for src = 0, 5 do
  for i = 0, n - 1 do dist[i] = 1000000000; done[i] = false end
  dist[src * 41] = 0
  for round = 1, n do
    local best, u = 1000000000, -1
    for i = 0, n - 1 do
      if not done[i] and dist[i] < best then best = dist[i]; u = i end
    end
    if u >= 0 then
      done[u] = true
      local row = w[u]
      for j = 0, n - 1 do
        if row[j] > 0 then
          local nd = best + row[j]
          if nd < dist[j] then dist[j] = nd end
        end
      end
    end
  end
  for i = 0, n - 1 do
    if dist[i] < 1000000000 then total = total + dist[i] * (i % 9 + 1) end
  end
end
return total
