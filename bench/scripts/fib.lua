-- The naive recursive Fibonacci of 25, through two routines as in the script.
local fib
local function fib2(n)
  if n < 2 then return n else return fib(n - 1) + fib(n - 2) end
end
fib = function(n)
  if n < 2 then return n else return fib2(n - 1) + fib2(n - 2) end
end
return fib(25)
