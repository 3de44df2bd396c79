local a, c = {}, {}
local n = 9
for i = 0, n - 1 do a[i] = i + 1; c[i] = 0 end
local count, sum = 1, a[0] * 3 + a[n - 1]
local i = 1
while i < n do
  if c[i] < i then
    if i % 2 == 0 then a[0], a[i] = a[i], a[0]
    else local ci = c[i]; a[ci], a[i] = a[i], a[ci] end
    count = count + 1
    sum = sum + a[0] * 3 + a[n - 1] + a[4] * (count % 5)
    c[i] = c[i] + 1
    i = 1
  else
    c[i] = 0
    i = i + 1
  end
end
return count * 1000000 + sum % 1000000
