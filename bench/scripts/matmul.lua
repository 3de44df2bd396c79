-- Two 80 by 80 real matrices, stored row by row, multiplied.
local a, b, c = {}, {}, {}
for i = 0, 79 do
  for j = 0, 79 do
    a[i * 80 + j] = (i - j) * (i + j) / 80.0
    b[i * 80 + j] = (i + 1) * 1.0 / (j + 1)
  end
end
for i = 0, 79 do
  for j = 0, 79 do
    local s = 0.0
    for k = 0, 79 do s = s + a[i * 80 + k] * b[k * 80 + j] end
    c[i * 80 + j] = s
  end
end
local s = 0.0
for i = 0, 6399 do s = s + c[i] end
return s
