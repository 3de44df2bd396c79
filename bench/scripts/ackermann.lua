local ack
local function ackStep(m, n)
  if m == 0 then return n + 1
  elseif n == 0 then return ack(m - 1, 1)
  else return ack(m - 1, ack(m, n - 1)) end
end
ack = function(m, n) return ackStep(m, n) end
local total = 0
for i = 1, 6 do total = total + ack(3, i) * i + ack(2, i * 10) end
return total
