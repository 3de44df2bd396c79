program collatz;
{ The longest Collatz chain starting below 30,000. }
var
  i, steps, best, start: int;
  n: lint;
begin
  best := 0; start := 0;
  for i := 1 to 29999 do begin
    n := i; steps := 0;
    while n <> 1 do begin
      if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;
      steps := steps + 1
    end;
    if steps > best then begin best := steps; start := i end
  end;
  writeln(start * 1000 + best)
end.
