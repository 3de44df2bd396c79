local acc = {}
for k = 0, 499 do acc[k] = {balance = 1000, ops = 0, frozen = false} end
local seed = 12345
for k = 1, 300000 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local a = seed % 500; local b = (seed // 500) % 500; local kind = (seed // 250000) % 4
  local x = acc[a]
  if kind == 0 then x.balance = x.balance + 10
  elseif kind == 1 then if x.balance >= 25 then x.balance = x.balance - 25; acc[b].balance = acc[b].balance + 25 end
  elseif kind == 2 then x.frozen = not x.frozen
  else if not x.frozen then x.balance = x.balance - 1 end end
  x.ops = x.ops + 1
end
local total = 0
for k = 0, 499 do
  total = total + acc[k].balance * (k % 3 + 1) + acc[k].ops
  if acc[k].frozen then total = total + 7 end
end
return total
