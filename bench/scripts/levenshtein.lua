-- Edit distances between pairs of pseudo-random words over a small
-- alphabet, by the two-row dynamic programme over their characters.
local letters = "acgtnu"
local seed = 7
local function randomWord(n)
  local w = ""
  for _ = 1, n do
    seed = (seed * 1103515245 + 12345) % 2147483648
    local k = (seed // 65536) % 6 + 1
    w = w .. letters:sub(k, k)
  end
  return w
end
local prev, cur = {}, {}
local function distance(a, b)
  local n, m = #a, #b
  for j = 0, m do prev[j] = j end
  for i = 1, n do
    cur[0] = i
    local ca = a:byte(i)
    for j = 1, m do
      local c = (ca == b:byte(j)) and 0 or 1
      local best = prev[j - 1] + c
      if prev[j] + 1 < best then best = prev[j] + 1 end
      if cur[j - 1] + 1 < best then best = cur[j - 1] + 1 end
      cur[j] = best
    end
    for j = 0, m do prev[j] = cur[j] end
  end
  return prev[m]
end
local total = 0
for p = 1, 40 do
  local s = randomWord(90 + p % 30)
  local t = randomWord(100 - p % 20)
  total = total * 31 % 1000003 + distance(s, t)
end
return total
