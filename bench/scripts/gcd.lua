-- Euclid's algorithm over 250,000 pairs.
local s = 0
for i = 1, 500 do
  for j = 1, 500 do
    local a, b = i * 7 + 3, j * 11 + 5
    while b ~= 0 do a, b = b, a % b end
    s = s + a
  end
end
return s
