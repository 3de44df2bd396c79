program intloop;
{ An integer loop of 1,000,000 passes with a 64-bit sum. }
var
  i: int;
  s: lint;
begin
  s := 0;
  for i := 1 to 1000000 do s := s + i mod 1000 * 3;
  writeln(s)
end.
