program gauss;
{ A 90 by 90 linear system solved by Gaussian elimination with partial
  pivoting, five times. }
var
  a: array[0..89] of array[0..90] of real;
  x: array[0..89] of real;
  i, j, k, p, rep, n: int;
  f, t, s: real;
begin
  n := 90; s := 0.0;
  for rep := 1 to 5 do begin
    for i := 0 to n - 1 do begin
      for j := 0 to n - 1 do a[i][j] := 1.0 / (i + j + rep) + ((i * j) mod 7);
      a[i][n] := i * 1.0 + rep
    end;
    for k := 0 to n - 1 do begin
      p := k;
      for i := k + 1 to n - 1 do if Abs(a[i][k]) > Abs(a[p][k]) then p := i;
      if p <> k then
        for j := k to n do begin t := a[k][j]; a[k][j] := a[p][j]; a[p][j] := t end;
      for i := k + 1 to n - 1 do begin
        f := a[i][k] / a[k][k];
        for j := k to n do a[i][j] := a[i][j] - f * a[k][j]
      end
    end;
    for i := n - 1 downto 0 do begin
      t := a[i][n];
      for j := i + 1 to n - 1 do t := t - a[i][j] * x[j];
      x[i] := t / a[i][i]
    end;
    for i := 0 to n - 1 do s := s + x[i] * (i + 1)
  end;
  writeln(Trunc(s / 100000.0))
end.
