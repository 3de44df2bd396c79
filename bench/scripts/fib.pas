program fib;
{ The naive recursive Fibonacci of 25; a routine's own name inside it is its
  result, so the recursion goes through a forward-declared twin. }
function Fib(n: int): int; forward;

function Fib2(n: int): int;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2)
end;

function Fib(n: int): int;
begin
  if n < 2 then Result := n else Result := Fib2(n - 1) + Fib2(n - 2)
end;

begin
  writeln(Fib(25))
end.
