program gcd;
{ Euclid's algorithm over 250,000 pairs. }
var
  i, j, a, b, t: int;
  s: lint;
begin
  s := 0;
  for i := 1 to 500 do
    for j := 1 to 500 do begin
      a := i * 7 + 3; b := j * 11 + 5;
      while b <> 0 do begin t := a mod b; a := b; b := t end;
      s := s + a
    end;
  writeln(s)
end.
