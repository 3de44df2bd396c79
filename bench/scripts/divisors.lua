local function divisorSum(n)
  local s, d = 1, 2
  while d * d <= n do
    if n % d == 0 then
      s = s + d
      if d * d ~= n then s = s + n // d end
    end
    d = d + 1
  end
  return s
end
local perfect, abundant, total = 0, 0, 0
for n = 2, 10000 do
  total = total + divisorSum(n)
  if divisorSum(n) == n then perfect = perfect + 1
  elseif divisorSum(n) > n then abundant = abundant + 1 end
end
return total * 100 + perfect * 10 + abundant % 10
