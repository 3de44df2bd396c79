local sum, count = 0, 0
for n = 2, 40000 do
  local m, p = n, 2
  repeat
    if m % p == 0 then sum = sum + p; count = count + 1; m = m // p
    elseif p * p > m then sum = sum + m; count = count + 1; m = 1
    else p = p + 1 end
  until m == 1
end
return sum * 10 + count % 10
