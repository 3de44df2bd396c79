program matmul;
{ Two 80 by 80 real matrices, stored row by row, multiplied. }
var
  a, b, c: array[0..6399] of real;
  i, j, k: int;
  s: real;
begin
  for i := 0 to 79 do
    for j := 0 to 79 do begin
      a[i * 80 + j] := (i - j) * (i + j) / 80.0;
      b[i * 80 + j] := (i + 1) * 1.0 / (j + 1)
    end;
  for i := 0 to 79 do
    for j := 0 to 79 do begin
      s := 0.0;
      for k := 0 to 79 do s := s + a[i * 80 + k] * b[k * 80 + j];
      c[i * 80 + j] := s
    end;
  s := 0.0;
  for i := 0 to 6399 do s := s + c[i];
  writeln(s)
end.
