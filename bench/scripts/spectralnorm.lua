-- The spectral norm of the infinite matrix A, 100 by 100, ten power steps.
local function A(i, j)
  return 1.0 / ((i + j) * (i + j + 1) // 2 + i + 1)
end
local function multAv(src, dst)
  for i = 0, 99 do
    local s = 0.0
    for j = 0, 99 do s = s + A(i, j) * src[j] end
    dst[i] = s
  end
end
local function multAtv(src, dst)
  for i = 0, 99 do
    local s = 0.0
    for j = 0, 99 do s = s + A(j, i) * src[j] end
    dst[i] = s
  end
end
local u, v, t = {}, {}, {}
for i = 0, 99 do u[i] = 1.0; v[i] = 0.0; t[i] = 0.0 end
for i = 1, 10 do
  multAv(u, t); multAtv(t, v)
  multAv(v, t); multAtv(t, u)
end
local vbv, vv = 0.0, 0.0
for i = 0, 99 do
  vbv = vbv + u[i] * v[i]; vv = vv + v[i] * v[i]
end
return math.sqrt(vbv / vv)
