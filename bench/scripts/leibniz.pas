program leibniz;
{ 1,000,000 terms of the Leibniz series for pi, with an integer divisor. }
var
  k: int;
  s, sgn: real;
begin
  s := 0.0; sgn := 1.0;
  for k := 0 to 999999 do begin
    s := s + sgn / (2 * k + 1);
    sgn := -sgn
  end;
  writeln(4.0 * s)
end.
