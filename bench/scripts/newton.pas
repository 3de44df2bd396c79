program newton;
{ Square and cube roots of 1..40,000 by Newton's method, each iteration a
  call of a small real function. }
var k, it: int; s, x, t: real;

function Step(v, a: real; p: int): real;
begin
  if p = 2 then Result := 0.5 * (v + a / v)
  else Result := (2.0 * v + a / (v * v)) / 3.0
end;

begin
  s := 0.0;
  for k := 1 to 40000 do begin
    x := k; 
    for it := 1 to 12 do x := Step(x, k, 2);
    s := s + x;
    t := k;
    for it := 1 to 12 do t := Step(t, k, 3);
    s := s + t
  end;
  writeln(Trunc(s))
end.
