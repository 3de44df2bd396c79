-- The primes below 100,000 found by trial division by odd numbers up to
-- the square root; their count and a weighted sum.
local count, sum = 1, 2
local n = 3
while n < 100000 do
  local prime = true
  local d = 3
  while d * d <= n do
    if n % d == 0 then prime = false; break end
    d = d + 2
  end
  if prime then
    count = count + 1
    sum = sum + n % 1000 * count
  end
  n = n + 2
end
return sum * 100000 + count
