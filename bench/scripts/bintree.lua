local left, right, item = {}, {}, {}
local free = 0
local function build(it, depth)
  local n = free; free = free + 1
  item[n] = it
  if depth > 0 then
    left[n] = build(2 * it - 1, depth - 1)
    right[n] = build(2 * it, depth - 1)
  else
    left[n] = -1; right[n] = -1
  end
  return n
end
local function check(n)
  if left[n] < 0 then return item[n] end
  return item[n] + check(left[n]) - check(right[n])
end
local total = 0
local d = 4
while d <= 14 do
  local iterations = 1 << (14 - d)
  for k = 1, iterations do
    free = 0
    total = total + check(build(k, d))
    free = 0
    total = total + check(build(-k, d))
  end
  d = d + 2
end
return total
