program montecarlo;
{ Pi estimated from 300,000 points of a linear congruential generator. }
var
  seed: lint;
  k, inside: int;
  x, y: real;

function Next: real;
begin
  seed := (seed * 1103515245 + 12345) mod 2147483648;
  Result := seed / 2147483648.0
end;

begin
  seed := 7; inside := 0;
  for k := 1 to 300000 do begin
    x := Next(); y := Next();
    if x * x + y * y <= 1.0 then inside := inside + 1
  end;
  writeln(inside)
end.
