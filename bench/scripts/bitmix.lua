-- A xorshift32 generator mixed 300,000 times, folded into a running sum.
local x, acc = 2463534242, 0
for i = 1, 300000 do
  x = (x ~ (x << 13)) & 0xffffffff
  x = x ~ (x >> 17)
  x = (x ~ (x << 5)) & 0xffffffff
  acc = acc ~ (x & 65535)
  acc = acc + ((x >> 16) & 255)
end
return x % 1000000 + acc
