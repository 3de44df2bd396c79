program builtins;
{ Built-in mathematical functions called 200,000 times. }
var
  i: int;
  s, t: real;
begin
  s := 0.0;
  for i := 1 to 200000 do begin
    t := i * 0.001;
    s := s + Sqrt(t) + Sin(t) * Cos(t) + Abs(t - 100.0) + Ln(t + 1.0)
  end;
  writeln(s)
end.
