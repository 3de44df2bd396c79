local g, h = {}, {}
for i = 0, 47 do
  g[i] = {}; h[i] = {}
  for j = 0, 47 do g[i][j] = ((i * 7 + j * 13) % 5 == 0) or ((i + j) % 7 == 0) end
end
for gen = 1, 60 do
  for i = 0, 47 do
    local hi = h[i]
    for j = 0, 47 do
      local n = 0
      for di = -1, 1 do
        for dj = -1, 1 do
          if (di ~= 0 or dj ~= 0) and g[(i + di + 48) % 48][(j + dj + 48) % 48] then n = n + 1 end
        end
      end
      hi[j] = (n == 3) or (g[i][j] and n == 2)
    end
  end
  for i = 0, 47 do for j = 0, 47 do g[i][j] = h[i][j] end end
end
local alive = 0
for i = 0, 47 do for j = 0, 47 do if g[i][j] then alive = alive + i + j end end end
return alive
