-- Field updates of one record in a loop of 300,000 passes.
local c = {count = 0, sum = 0, last = 0, mean = 0.0}
for i = 1, 300000 do
  c.count = c.count + 1
  c.sum = (c.sum + i % 13) % 100000
  c.last = c.sum - c.count % 17
  c.mean = c.mean + (c.last - c.mean) / c.count
end
return c.mean + c.sum + c.last
